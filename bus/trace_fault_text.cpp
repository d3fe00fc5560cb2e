// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/trace_fault_text.h"

#include "bus/fault_text.h"
#include "text/words.h"

std::string TraceOpenFault(const std::string &path, int error)
{
    return TrFormat(Tr("Could not create the bus trace file \"%s\": %s. The bus trace is not "
                       "recorded."),
                    ElidePath(path).c_str(), FileWriteCause(error, "bus.vcd").c_str());
}

std::string TraceWriteFault(const std::string &path, int error)
{
    return TrFormat(Tr("Writing the bus trace into the file \"%s\" has stopped: %s. What was "
                       "written up to now stays in the file."),
                    ElidePath(path).c_str(), FileWriteCause(error, "bus.vcd").c_str());
}
