// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/line_events.h"

LineEvents::Event LineEvents::Update(bool scl, bool sda)
{
    Event e = Event::None;
    if (scl != scl_)
        e = scl ? Event::SclRise : Event::SclFall;
    else if (scl && sda != sda_)
        e = sda ? Event::Stop : Event::Start;
    scl_ = scl;
    sda_ = sda;
    return e;
}
