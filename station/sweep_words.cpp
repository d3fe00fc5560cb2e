// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/sweep_words.h"

// Fills a PlotLabels with the sweep picture's fixed Russian captions, axis names, legend words and
// notes, taking only the title and the empty-picture note from the caller; the three band names go
// to indexes 0, 1 and 2 as LOW, MID and HIGH.
PlotLabels StationPlotLabels(const std::string &title, const std::string &emptyNote)
{
    PlotLabels l;
    l.title = title;
    l.frequencyAxis = "Частота приема, МГц";
    l.receiverRow = "прием";
    l.oscillatorRow = "гетеродин";
    l.oscillatorNote = "гетеродин = прием + {} МГц";
    l.lockAxis = "Захват ФАПЧ";
    l.lockYes = "есть";
    l.lockNo = "нет";
    l.timeAxis = "Время захвата, мс";
    l.noLockTime = "Захвата нет ни в одной точке";
    l.adcAxis = "АЦП";
    l.adcNote = "АЦП: код 0–7 напряжения на выводе ADC микросхемы (биты 2–0 байта состояния), "
                "последнее чтение в точке";
    l.legendLocked = "захват есть";
    l.legendUnlocked = "захвата нет";
    l.legendNoAnswer = "микросхема не ответила";
    l.emptyNote = emptyNote;
    l.bandNames[0] = "LOW";
    l.bandNames[1] = "MID";
    l.bandNames[2] = "HIGH";
    return l;
}
