/*
 * Parses the asset list into three containers and compares them with what an Output recorded.
 * Reading is strict and stops with an exception at the first bad entry. Comparing never stops
 * early: it gathers every difference as a line of text, looking in both directions so that missing
 * and surplus items both show up.
 */
#include "Manifest.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

Manifest readManifest(const std::string& path) {
    std::ifstream f(path);
    if (!f) throw std::runtime_error("cannot read the manifest " + path);
    Manifest m;
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so the message carries the line being parsed at the time of
    // the call.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(f, line)) {
        ++lineNo;
        // getline leaves the carriage return of a CRLF file in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A # cuts the line wherever it stands, even inside a word, so file names cannot contain
        // one. A line holding only a comment ends up with no words and is skipped.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string t; in >> t;) w.push_back(t);
        if (w.empty()) continue;
        const std::string& kind = w[0];
        if (kind == "image" || kind == "font" || kind == "ttf" || kind == "sound" || kind == "list") {
            if (w.size() != 2) fail("'" + kind + "' takes one file name");
            if (!m.files.insert(w[1]).second) fail("'" + w[1] + "' is listed twice");
        } else if (kind == "sheet") {
            if (w.size() != 3) fail("'sheet' takes a list file and its image");
            // Only the list file has to be unique here. An image may appear under several sheets.
            if (!m.sheets.emplace(w[1], w[2]).second) fail("sheet '" + w[1] + "' is listed twice");
        } else if (kind == "frame") {
            if (w.size() != 3) fail("'frame' takes a frame name and the list file of its sheet");
            if (!m.frames.emplace(w[1], w[2]).second) fail("frame '" + w[1] + "' is listed twice");
        } else {
            fail("unknown entry kind '" + kind + "' (expected image, sheet, frame, font, ttf, sound or list)");
        }
    }
    // Checked after the loop so that a frame line may come before the line of its sheet.
    for (const auto& [frame, sheet] : m.frames) {
        if (!m.sheets.count(sheet)) throw std::runtime_error(path + ": frame '" + frame + "' names the sheet '" + sheet + "', which is not listed");
    }
    return m;
}

std::vector<std::string> compareWithOutput(const Manifest& m, const Output& out) {
    std::vector<std::string> diff;
    const auto assets = out.assets();
    const auto frames = out.frameRecords();
    // A sheet entry implies two files, its list and its image, so both count as declared without
    // an entry of their own. The set absorbs names that are given both ways.
    std::set<std::string> declared = m.files;
    for (const auto& [list, image] : m.sheets) {
        declared.insert(list);
        declared.insert(image);
    }
    for (const auto& name : declared) {
        if (!assets.count(name)) diff.push_back("listed but not generated: " + name);
    }
    for (const auto& name : assets) {
        if (!declared.count(name)) diff.push_back("generated but not listed: " + name);
    }
    for (const auto& [frame, sheet] : m.frames) {
        const auto it = frames.find(frame);
        if (it == frames.end()) {
            diff.push_back("frame listed but not generated: " + frame);
        } else if (it->second.atlas != sheet) {
            diff.push_back("frame " + frame + " is in " + it->second.atlas + ", the manifest says " + sheet);
        }
    }
    for (const auto& [frame, rec] : frames) {
        if (!m.frames.count(frame)) diff.push_back("frame generated but not listed: " + frame + " (" + rec.atlas + ")");
        const auto s = m.sheets.find(rec.atlas);
        // An atlas the manifest does not list has no image to compare with, so it is passed over
        // here.
        if (s != m.sheets.end() && s->second != rec.image) {
            diff.push_back("sheet " + rec.atlas + " uses " + rec.image + ", the manifest says " + s->second);
        }
    }
    return diff;
}

}  // namespace assetgen
