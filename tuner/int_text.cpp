#include "int_text.h"

std::optional<std::int32_t> TryStrToInt(std::string_view) { return std::nullopt; }
std::int32_t StrToInt(std::string_view text)
{
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback)
{
    return TryStrToInt(text).value_or(fallback);
}
