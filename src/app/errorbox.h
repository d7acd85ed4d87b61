#pragma once

#include <QString>

#include <string>

class QWidget;

namespace vtme {

// The text the error box shows for a message: a period appended when the message
// is not empty and its last character sorts after '.'; a very long message is
// shortened to its first 900 and last 50 characters around an ellipsis.
QString ErrorBoxText(const std::string &message);

// The modal error box: caption "Vantrel Map Editor", stop icon, one OK button.
// A note that is not empty follows the message's text on a line of its own.
void ShowErrorBox(QWidget *parent, const std::string &message, const std::string &note = {});

} // namespace vtme
