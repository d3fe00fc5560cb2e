// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/tune.h"

TunePlan PlanTune(std::int32_t frequencyKHz, const ReceiverSettings &settings, int previousBand)
{
    TunePlan p;
    p.frequencyKHz = frequencyKHz;
    p.oscillatorKHz = OscillatorKHz(frequencyKHz, settings.ifKHz);
    p.band = settings.forcedBand ? *settings.forcedBand
                                 : AutomaticBand(p.oscillatorKHz, settings.lowMaxKHz,
                                                 settings.midMaxKHz, previousBand);
    p.divider = ReceiverDivider(p.oscillatorKHz);
    p.frame = MakeReceiverFrame(p.oscillatorKHz, p.band, settings.cb);
    return p;
}
