#pragma once
// The list file of a sprite sheet: an XML property list naming the frames of one atlas image, in any
// of the usual formats 0 to 3. This is the parsed description; SpriteFrameCache turns it into frames.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

class PlistValue;

struct SpriteSheet {
    /// One frame as the list file describes it (see SpriteFrame for the meaning of each field).
    struct Frame {
        std::string name;
        Rect rect;  ///< in the atlas, pixels, origin top-left, upright size
        bool rotated = false;
        Vec2 offset;                       ///< trimmed centre minus original centre, y up
        Size originalSize;                 ///< before trimming
        std::vector<std::string> aliases;  ///< further names of the same frame
    };

    int format = 0;               ///< list format, 0..3
    std::string textureFileName;  ///< atlas image named by the metadata (may be empty)
    Size textureSize;             ///< atlas size named by the metadata (0 x 0 when absent)
    std::vector<Frame> frames;    ///< in document order

    /// Largest coordinate or size accepted in a list file, in pixels.
    static constexpr float kMaxCoordinate = 65536.f;

    /// Parses a list file's text. Empty, with one log line naming nameForLogs, when it is malformed.
    [[nodiscard]] static std::optional<SpriteSheet> parse(std::string_view text,
                                                          const std::string& nameForLogs);
    /// Same, from an already parsed property list.
    [[nodiscard]] static std::optional<SpriteSheet> fromPlist(const PlistValue& root,
                                                              const std::string& nameForLogs);
};

/// Reads "{x,y}" (blanks allowed); empty when the text is not such a pair of finite numbers.
[[nodiscard]] std::optional<Vec2> parseVec2String(std::string_view text);
/// Reads "{{x,y},{w,h}}" (blanks allowed); empty when malformed.
[[nodiscard]] std::optional<Rect> parseRectString(std::string_view text);

}  // namespace eng
