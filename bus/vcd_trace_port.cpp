#include "vcd_trace_port.h"

VcdTracePort::VcdTracePort(Port &inner, const std::string &) : inner_(inner) {}
VcdTracePort::~VcdTracePort() = default;
bool VcdTracePort::IsOpen() const { return false; }
std::uint8_t VcdTracePort::ReadPort(std::uint16_t a) { return inner_.ReadPort(a); }
void VcdTracePort::WritePort(std::uint16_t a, std::uint8_t v) { inner_.WritePort(a, v); }
std::optional<std::string> VcdTracePort::TakeFault() { return inner_.TakeFault(); }
