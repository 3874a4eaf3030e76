/*
 * Writes generated files into one folder and remembers every name, so that the result can be
 * compared with the manifest later. The text and PNG variants convert their input and go through
 * the byte versions, which do the writing and recording. One mutex guards the three records, and
 * the getters return copies taken under it.
 */
#include "Output.h"

#include <stdexcept>

namespace assetgen {

void Output::asset(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The file is written before the lock is taken, so threads can write different files at the
    // same time and only the bookkeeping is serialised.
    writeFileAtomic(dir_ / name, bytes);
    std::lock_guard lock(mutex_);
    if (!assets_.insert(name).second) throw std::runtime_error("asset written twice: " + name);
}

void Output::asset(const std::string& name, const std::string& text) {
    asset(name, std::vector<uint8_t>(text.begin(), text.end()));
}

void Output::png(const std::string& name, const Image& image) { asset(name, encodePng(image)); }

void Output::helper(const std::string& name, const std::vector<uint8_t>& bytes) {
    writeFileAtomic(dir_ / name, bytes);
    std::lock_guard lock(mutex_);
    if (!helpers_.insert(name).second) throw std::runtime_error("helper file written twice: " + name);
}

void Output::helper(const std::string& name, const std::string& text) {
    helper(name, std::vector<uint8_t>(text.begin(), text.end()));
}

void Output::frames(const std::map<std::string, FrameRecord>& frames) {
    std::lock_guard lock(mutex_);
    for (const auto& [name, rec] : frames) {
        // emplace leaves an existing entry alone, so the message can still name the sheet that had
        // the frame first.
        if (!frames_.emplace(name, rec).second) {
            throw std::runtime_error("frame '" + name + "' is in two sprite sheets: " + frames_[name].atlas + " and " +
                                     rec.atlas);
        }
    }
}

std::set<std::string> Output::assets() const {
    std::lock_guard lock(mutex_);
    return assets_;
}

std::set<std::string> Output::helpers() const {
    std::lock_guard lock(mutex_);
    return helpers_;
}

std::map<std::string, FrameRecord> Output::frameRecords() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

}  // namespace assetgen
