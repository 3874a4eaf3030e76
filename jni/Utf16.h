#pragma once
// UTF-8 to UTF-16, for Java strings. JNI's NewStringUTF expects "modified UTF-8", which writes
// characters beyond U+FFFF as two 3-byte surrogates; given ordinary 4-byte UTF-8 (emoji, rare CJK)
// it garbles the text or aborts under -Xcheck:jni. Every string the game hands to Java is therefore
// converted here and made with NewString, and every Java string the game receives is read as UTF-16
// (GetStringChars) and converted back here.
#include <cstddef>
#include <string>
#include <string_view>

namespace qjni {

/// The UTF-16 form of a UTF-8 text. Each byte that does not start a well-formed sequence (a stray
/// continuation byte, a truncated or overlong sequence, an encoded surrogate, a value above
/// U+10FFFF) becomes one U+FFFD and the text goes on after it; `badBytes`, when given, receives how
/// many bytes were replaced.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view utf8, size_t* badBytes = nullptr);

/// The UTF-8 form of a UTF-16 text. An unpaired surrogate becomes U+FFFD; `badUnits`, when given,
/// receives how many there were.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view utf16, size_t* badUnits = nullptr);

}  // namespace qjni
