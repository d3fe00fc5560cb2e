// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/sweep_plot.h"
#include "testrun/unit_result.h"

#include <QImage>
#include <QWidget>

#include <vector>

// The sweep picture of the run under way, drawn by the plot library (the same picture the
// report's page gets) onto a cairo image surface that a QImage wraps, scaled to the room the
// window gives it. Points arrive one by one: each asks for a repaint, and Qt folds the requests
// that come before the next paint into one drawing.
class SweepPicture : public QWidget
{
    Q_OBJECT

public:
    explicit SweepPicture(QWidget *parent = nullptr);

    void SetLabels(const PlotLabels &labels);
    // A new run (one per sweep step of the plan), the points to come go to it.
    void AddRun(const std::string &name);
    void AddPoint(const PlotPoint &point);
    // A point as the runner measured it; one nobody answered is no lock, whatever its status
    // byte read.
    void AddMeasured(const MeasuredPoint &m);
    void Clear();

    const std::vector<PlotRun> &runs() const { return runs_; }
    const PlotLabels &labels() const { return labels_; }
    // The picture as last drawn, for the screenshot tool and the tests.
    QImage picture();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Draw();

    PlotLabels labels_;
    std::vector<PlotRun> runs_;
    QImage image_; // the drawing at the widget's size in device pixels
    bool stale_ = true;
};
