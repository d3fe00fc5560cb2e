// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Turns successive levels of the two bus lines into the events a bus device reacts to.
// SDA changing while SCL stays high is a start (falling) or a stop (rising) condition;
// otherwise a change of SCL is a clock edge.
class LineEvents
{
public:
    enum class Event
    {
        None,
        Start,
        Stop,
        SclRise,
        SclFall
    };

    // Both lines idle high, as the pull-ups leave them.
    Event Update(bool scl, bool sda);

private:
    bool scl_ = true;
    bool sda_ = true;
};
