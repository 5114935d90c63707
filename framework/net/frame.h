#ifndef RCSS_NET_FRAME_H
#define RCSS_NET_FRAME_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace rcss {
namespace net {

/** Bytes of the length word in front of every message of the agent and monitor links. */
constexpr std::size_t kLengthWordSize = 4;

/** Appends one message as the links frame it: the text's length as a 4-byte big-endian word,
    then the text. */
inline void AppendFrame(std::string& out, const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    out.push_back(static_cast<char>((n >> 24) & 0xff));
    out.push_back(static_cast<char>((n >> 16) & 0xff));
    out.push_back(static_cast<char>((n >> 8) & 0xff));
    out.push_back(static_cast<char>(n & 0xff));
    out += text;
}

/** The message length that a 4-byte big-endian length word holds. */
inline std::uint32_t ReadLengthWord(const char* bytes) {
    const auto* w = reinterpret_cast<const unsigned char*>(bytes);
    return (std::uint32_t{w[0]} << 24) | (std::uint32_t{w[1]} << 16) | (std::uint32_t{w[2]} << 8) |
           std::uint32_t{w[3]};
}

}  // namespace net
}  // namespace rcss

#endif
