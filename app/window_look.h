// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <Qt>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

// A container that only displays: its controls take no clicks, keys or focus but keep their
// normal look and colours (QWidget::setEnabled(false) would grey every one of them).
void BlockInput(QWidget *container);

// The setters below touch a control only when what it shows changes: the status controls are
// set ten times a second, and every real change costs a layout pass and a repaint.

// Labels size themselves to their caption, as the layout's labels were drawn to.
void SetCaption(QLabel *label, const QString &text);

void SetEditText(QLineEdit *edit, const QString &text);
void SetCheckState(QCheckBox *box, Qt::CheckState state);

// Text colour of a label, check box or edit.
void SetTextColor(QWidget *widget, const QColor &colour);

// Background of an edit (base) or a container (window), filled.
void SetBaseColor(QWidget *widget, const QColor &colour);
void SetFillColor(QWidget *widget, const QColor &colour);
