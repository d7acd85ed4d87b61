#include "settings/inisettings.h"

#include "io/editorerror.h"
#include "io/intparse.h"
#include "io/longtext.h"

#include <cstddef>
#include <string>

namespace vtme {

namespace {

// Only A-Z fold: the settings file is ASCII, and bytes above 127 must never
// match a key by accident of some locale.
char FoldAscii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// True when line begins with key (given in lower case), letters folded.
bool BeginsWithKey(std::string_view line, std::string_view key)
{
    if (line.size() < key.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (FoldAscii(line[i]) != key[i]) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view GridColorKey = "gridcolor=";
constexpr std::string_view GridKey = "grid=";
constexpr std::string_view BannerKey = "banner=";

} // namespace

namespace {

// One line, handed over in pieces. The first ten bytes decide which key it
// begins with; the value after the key is kept in bounded memory, so a settings
// line of any length costs no more memory than a short one.
class IniLine final : public LineSink
{
public:
    void take(const char *p, std::size_t n) override
    {
        while (n > 0 && !mDecided) {
            mStart.push_back(*p++);
            --n;
            if (mStart.size() == GridColorKey.size()) {
                decide();
            }
        }
        if (mDecided && mKey != Key::None) {
            mValue.append(p, n);
        }
    }

    void apply(std::string_view bannerCode, IniEffects &effects)
    {
        if (!mDecided) {
            decide();
        }
        switch (mKey) {
        case Key::GridColor: {
            int32_t color = 0;
            if (!mValue.value(color)) {
                throw EditorError(NotAnIntegerMessage(mValue));
            }
            effects.gridColor = color;
            break;
        }
        case Key::Grid:
            effects.gridOn = isExactly(Key::Grid, "true");
            break;
        case Key::Banner:
            // A banner line can only hide the band; no value shows it again.
            if (isExactly(Key::Banner, bannerCode)) {
                effects.hideSiteBand = true;
            }
            break;
        case Key::None:
            break;
        }
    }

private:
    enum class Key { None, GridColor, Grid, Banner };

    // No key is the beginning of another, so at most one applies.
    void decide()
    {
        mDecided = true;
        std::size_t length = 0;
        if (BeginsWithKey(mStart, GridColorKey)) {
            mKey = Key::GridColor;
            length = GridColorKey.size();
        } else if (BeginsWithKey(mStart, GridKey)) {
            mKey = Key::Grid;
            length = GridKey.size();
        } else if (BeginsWithKey(mStart, BannerKey)) {
            mKey = Key::Banner;
            length = BannerKey.size();
        }
        if (mKey != Key::None) {
            mValue.append(mStart.data() + length, mStart.size() - length);
        }
    }

    bool isExactly(Key key, std::string_view text) const
    {
        return mKey == key && mValue.size() == text.size() && mValue.quoted() == text;
    }

    std::string mStart;
    bool mDecided = false;
    Key mKey = Key::None;
    LongText mValue;
};

} // namespace

void ApplyIniLine(std::string_view line, std::string_view bannerCode, IniEffects &effects)
{
    IniLine sink;
    sink.take(line.data(), line.size());
    sink.apply(bannerCode, effects);
}

void ReadIni(TextReader &reader, std::string_view bannerCode, IniEffects &effects)
{
    // The end test follows each line, so an empty file still yields one line.
    do {
        IniLine line;
        reader.ReadTextLine(line);
        line.apply(bannerCode, effects);
    } while (!reader.TextAtEnd());
}

} // namespace vtme
