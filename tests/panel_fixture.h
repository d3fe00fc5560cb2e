// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// The window on the simulated selector of WindowFixture, shown as the simulated selector.
struct Panel : WindowFixture
{
    TForm1 form{master};

    Panel() { Watch(form); }
};
