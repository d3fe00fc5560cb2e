#include "ppdev_port.h"

#include <utility>

PpdevPort::PpdevPort(std::string device) : device_(std::move(device)) {}
PpdevPort::~PpdevPort() = default;
std::uint8_t PpdevPort::ReadPort(std::uint16_t address) { return address == PortStatus ? 0xFF : 0; }
void PpdevPort::WritePort(std::uint16_t, std::uint8_t) {}
std::optional<std::string> PpdevPort::TakeFault() { return std::exchange(fault_, std::nullopt); }
std::string PpdevPort::FindDevice(const std::string &, const std::string &devRoot)
{
    return devRoot + "/parport0";
}
