// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/sweep_picture.h"

#include <QPainter>

#include <algorithm>
#include <memory>

SweepPicture::SweepPicture(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(400, 240);
}

void SweepPicture::SetLabels(const PlotLabels &labels)
{
    labels_ = labels;
    stale_ = true;
    update();
}

void SweepPicture::AddRun(const std::string &name)
{
    runs_.push_back({name, {}, {}});
    stale_ = true;
    update();
}

void SweepPicture::AddPoint(const PlotPoint &point)
{
    if (runs_.empty())
        return;
    runs_.back().points.push_back(point);
    stale_ = true;
    update();
}

void SweepPicture::Clear()
{
    runs_.clear();
    stale_ = true;
    update();
}

QImage SweepPicture::picture()
{
    if (stale_ || image_.size() != size() * devicePixelRatioF())
        Draw();
    return image_;
}

// The plot is 1200 units wide and as tall as its runs need; it is scaled down whole to fit,
// centred, on the window's own background.
void SweepPicture::Draw()
{
    const qreal ratio = devicePixelRatioF();
    const int w = std::max(1, int(width() * ratio));
    const int h = std::max(1, int(height() * ratio));
    const PlotSize size = SweepPlotSize(runs_);
    const double scale = std::min(double(w) / size.width, double(h) / size.height);

    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t *)> cr(cairo_create(surface.get()), cairo_destroy);
    const QColor back = palette().color(QPalette::Window);
    cairo_set_source_rgb(cr.get(), back.redF(), back.greenF(), back.blueF());
    cairo_paint(cr.get());
    cairo_translate(cr.get(), (w - size.width * scale) / 2, (h - size.height * scale) / 2);
    cairo_scale(cr.get(), scale, scale);
    DrawSweepPlot(cr.get(), runs_, labels_);
    cairo_surface_flush(surface.get());

    // cairo's ARGB32 is Qt's premultiplied ARGB32 in the machine's byte order. The QImage only
    // borrows the bytes, so it is copied before the surface goes.
    image_ =
        QImage(cairo_image_surface_get_data(surface.get()), w, h,
               cairo_image_surface_get_stride(surface.get()), QImage::Format_ARGB32_Premultiplied)
            .copy();
    image_.setDevicePixelRatio(ratio);
    stale_ = false;
}

void SweepPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture());
}

void SweepPicture::AddMeasured(const MeasuredPoint &m)
{
    AddPoint({m.frequencyKHz, m.answered, m.answered && m.locked, m.lockTimeMs, m.adc, m.band,
              m.oscillatorKHz});
}
