// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/trace_fault_text.h"

#include "bus/fault_text.h"

namespace {

std::string Quoted(const std::string &path) { return "«" + ElidePath(path) + "»"; }

} // namespace

std::string TraceOpenFault(const std::string &path, int error)
{
    return "Не удалось создать файл трассы шины " + Quoted(path) + ": " +
           FileWriteCause(error, "bus.vcd") + ". Трасса шины не записывается.";
}

std::string TraceWriteFault(const std::string &path, int error)
{
    return "Запись трассы шины в файл " + Quoted(path) +
           " прекращена: " + FileWriteCause(error, "bus.vcd") +
           ". Записанное до этого момента в файле сохранено.";
}
