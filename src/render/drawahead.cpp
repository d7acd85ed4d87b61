/*
 * Runs DrawMap for upcoming paths as futures, queued in path order. The calling thread takes the
 * front result, refills the queue and then passes the result to the callback, so a slow map delays
 * later ones but never reorders them. A FileError travels inside the result; other exceptions come
 * out of get() and end the run.
 */
#include "render/drawahead.h"

#include "render/mapinput.h"
#include "render/picture.h"

#include <algorithm>
#include <deque>
#include <future>
#include <system_error>
#include <thread>

namespace vtme::render {

namespace {

constexpr std::size_t MaxWorkers = 4;

DrawnMap DrawMap(const std::string &path, const PictureOptions &picture, const TileSet &tiles)
{
    DrawnMap drawn;
    try {
        ReadMapFrom(path, drawn.map);
        drawn.png = EncodePng(RenderPicture(drawn.map, picture, tiles));
    } catch (const FileError &error) {
        drawn.error = error;
    }
    return drawn;
}

} // namespace

void DrawAhead(const std::vector<std::string> &paths, const PictureOptions &picture,
               const TileSet &tiles, const std::function<void(std::size_t, const DrawnMap &)> &use)
{
    // A few maps ahead at most, so memory stays small.
    const std::size_t ahead =
        std::clamp(std::size_t(std::thread::hardware_concurrency()), std::size_t(1), MaxWorkers);
    std::deque<std::future<DrawnMap>> pending;
    std::size_t next = 0;
    const auto launch = [&] {
        while (next < paths.size() && pending.size() < ahead) {
            const std::string &map = paths[next];
            try {
                // std::async copies its arguments unless they are wrapped in std::cref. The
                // references stay valid because these futures wait for running tasks when
                // destroyed, even if use throws.
                pending.push_back(std::async(std::launch::async, DrawMap, std::cref(map),
                                             std::cref(picture), std::cref(tiles)));
            } catch (const std::system_error &) {
                // No thread to be had (a process limit): this one is drawn here.
                pending.push_back(std::async(std::launch::deferred, DrawMap, std::cref(map),
                                             std::cref(picture), std::cref(tiles)));
            }
            ++next;
        }
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        launch();
        const DrawnMap drawn = pending.front().get();
        pending.pop_front();
        // Refilled before use runs, so workers stay busy meanwhile: with ahead at 4, map 4 starts
        // before map 0 is handed over.
        launch();
        use(i, drawn);
    }
}

} // namespace vtme::render
