// Fuzzes the reader of array files (a property list whose root is an array of strings, such as the
// skin order list) on arbitrary bytes. Must never crash, and:
//  - a rejected file logs exactly one line and an accepted one none;
//  - it is accepted exactly when the property-list parser reads it as an array of strings and
//    numbers, and each entry is that element's text;
//  - the entries written out as an array file read back as the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "PlistText.h"
#include "engine/core/Log.h"
#include "engine/render/Plist.h"

namespace {

using fuzz::check;
using fuzz::expectLines;
using fuzz::g_logLines;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::countLogLines();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::optional<std::vector<std::string>> entries = eng::parseStringArray(text, "fuzz_array.plist");
    expectLines(entries ? 0 : 1);

    std::optional<eng::PlistValue> root = eng::Plist::parseString(text, "fuzz_array.plist");
    g_logLines = 0;
    bool arrayOfStrings = root && root->isArray();
    for (size_t i = 0; arrayOfStrings && i < root->size(); ++i) {
        arrayOfStrings = root->at(i).isString() || root->at(i).isNumber();
    }
    check(entries.has_value() == arrayOfStrings);
    if (!entries) return 0;
    check(entries->size() == root->size());
    for (size_t i = 0; i < entries->size(); ++i) check((*entries)[i] == root->at(i).asString());

    eng::PlistValue list = eng::PlistValue::makeArray();
    for (const std::string& e : *entries) list.append(eng::PlistValue::makeString(e));
    std::optional<std::vector<std::string>> back =
        eng::parseStringArray(fuzz_plist::write(list), "fuzz_array.plist (written)");
    expectLines(0);
    check(back && *back == *entries);
    return 0;
}
