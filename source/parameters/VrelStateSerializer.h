#pragma once

#include "parameters/VrelParameters.h"
#include "parameters/VrelStatePayload.h"
#include "parameters/VrelStateReadResult.h"

#include <string>
#include <string_view>

namespace tarvesh::dunmeresaucebuscomp
{
/// Converts between parameters, payloads and the versioned state text. Every function
/// allocates, so all of them belong to the message thread; none keeps state.
class VrelStateSerializer
{
public:
    /// Current metadata and one entry per schema row holding its default; empty preset name.
    static VrelStatePayload makeDefaultPayload();

    /// Current metadata, one sanitized entry per schema row read from `parameters`, and the
    /// preset name unchanged.
    static VrelStatePayload makePayload(const VrelParameters& parameters, std::string_view presetName);

    /// The defaults overwritten by every entry the schema knows, sanitized, in list order (a
    /// later duplicate wins). Metadata and preset name are ignored; runtime offsets stay 0.
    static VrelParameters makeParameters(const VrelStatePayload& payload);

    /// The state text of a payload: 95 LF-terminated lines, one sanitized Param per schema row.
    /// The metadata written are the current constants, whatever the payload holds.
    static std::string serialize(const VrelStatePayload& payload);

    /// Reads a state text byte by byte (it may hold NUL bytes and need not be UTF-8). On
    /// success `payload` is replaced whole; on any refusal it is left untouched.
    static VrelStateReadResult deserialize(const std::string& text, VrelStatePayload& payload);

private:
    static void assignParameter(VrelParameters& parameters, std::string_view id, float value) noexcept
    {
        detail::assignParameter(parameters, id, value);
    }

    static float valueForId(const VrelParameters& parameters, std::string_view id) noexcept
    {
        return detail::valueForId(parameters, id);
    }
};
} // namespace tarvesh::dunmeresaucebuscomp
