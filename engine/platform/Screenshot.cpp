/*
 * Checks that a frame's pixels are complete and hands them to the PNG writer, at the caller's path
 * or at a fresh one built from folder, program name and local time.
 */
#include "engine/platform/Screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/render/Image.h"

namespace eng {

namespace {

// Four bytes per pixel: a 2 x 2 frame needs exactly 16. Widening before multiplying keeps large
// sizes from overflowing int.
bool valid(const FramePixels& p) {
    return !p.empty() && p.rgba.size() == static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
}

}  // namespace

bool saveScreenshot(const FramePixels& pixels, const std::string& path) {
    if (!valid(pixels)) {
        log("screenshot: nothing was drawn, %s not written", path.c_str());
        return false;
    }
    return savePng(path, pixels.width, pixels.height, pixels.rgba.data(), false);
}

std::string saveNewScreenshot(const FramePixels& pixels, const std::string& folder, int64_t epochSeconds) {
    if (!valid(pixels)) {
        log("screenshot: nothing was drawn, no picture written");
        return {};
    }
    if (!FileUtils::createDirectories(folder)) return {};
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = folder;
    // An empty folder gets no slash, which would put the picture in the root directory.
    if (!base.empty() && base.back() != '/') base += '/';
    base += Services::programName() + "-" + stamp;
    for (int n = 1; n < 10000; ++n) {
        std::string path = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png";
        // O_EXCL claims the name atomically: a picture already there is never opened, let alone replaced.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name is worth another try; other errors end the search.
            if (errno == EEXIST) continue;
            log("screenshot: cannot write %s: %s", path.c_str(), std::strerror(errno));
            return {};
        }
        ::close(fd);
        // The claim left an empty file at this path for savePng to fill, so a failed write must
        // remove it.
        if (!savePng(path, pixels.width, pixels.height, pixels.rgba.data(), false)) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    log("screenshot: every name for %s is taken", base.c_str());
    return {};
}

}  // namespace eng
