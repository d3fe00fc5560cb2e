// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_files.h"

#include "text/xml_text.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

cairo_status_t Append(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo writes every text as glyph outlines. The same texts go on top as transparent <text>
// elements, so the SVG can be searched and its texts copied, as in a scanned PDF's text layer.
std::string TextLayer(const std::vector<TextItem> &texts)
{
    std::string layer = "<g id=\"text\" fill=\"#000\" fill-opacity=\"0\" "
                        "font-family=\"Liberation Sans, Arial, sans-serif\">\n";
    char buf[160];
    for (const TextItem &t : texts) {
        std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\"", t.x, t.y,
                      t.size);
        layer += buf;
        if (t.bold)
            layer += " font-weight=\"bold\"";
        if (t.vertical) {
            std::snprintf(buf, sizeof buf, " transform=\"rotate(-90 %.1f %.1f)\"", t.x, t.y);
            layer += buf;
        }
        layer += ">" + XmlText(t.text) + "</text>\n";
    }
    return layer + "</g>\n";
}

SurfacePtr Surface(PlotFormat format, int width, int height, std::string *out)
{
    switch (format) {
    case PlotFormat::Png:
        return {cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                cairo_surface_destroy};
    case PlotFormat::Svg: {
        SurfacePtr s(cairo_svg_surface_create_for_stream(Append, out, width, height),
                     cairo_surface_destroy);
        cairo_svg_surface_set_document_unit(s.get(), CAIRO_SVG_UNIT_PX);
        return s;
    }
    case PlotFormat::Pdf:
        // One unit a point: a page of 1200 pt is 42 cm wide, which viewers fit to the window.
        // cairo keeps the texts as text with a Unicode map, so they can be searched and copied.
        return {cairo_pdf_surface_create_for_stream(Append, out, width, height),
                cairo_surface_destroy};
    }
    return {nullptr, cairo_surface_destroy};
}

} // namespace

std::string PlotExtension(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char &ch : ext)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return ext;
}

std::optional<PlotFormat> PlotFormatOf(const std::string &extension)
{
    if (extension == ".png")
        return PlotFormat::Png;
    if (extension == ".svg")
        return PlotFormat::Svg;
    if (extension == ".pdf")
        return PlotFormat::Pdf;
    return std::nullopt;
}

cairo_status_t RenderPlot(PlotFormat format, int width, int height,
                          const std::function<void(Canvas &)> &draw, std::string *out)
{
    SurfacePtr surface = Surface(format, width, height, out);
    std::vector<TextItem> texts;
    {
        ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
        Canvas c{cr.get(), {}};
        draw(c);
        texts = std::move(c.texts);
        if (const cairo_status_t status = cairo_status(cr.get()))
            return status;
    }
    if (format == PlotFormat::Png)
        return cairo_surface_write_to_png_stream(surface.get(), Append, out);
    cairo_surface_finish(surface.get());
    if (const cairo_status_t status = cairo_surface_status(surface.get()))
        return status;
    if (format == PlotFormat::Svg) {
        const std::size_t end = out->rfind("</svg>");
        if (end == std::string::npos)
            return CAIRO_STATUS_WRITE_ERROR;
        out->insert(end, TextLayer(texts));
    }
    return CAIRO_STATUS_SUCCESS;
}

int WriteWholeFile(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return errno;
    int err = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        err = errno;
    if (std::fclose(file) != 0 && err == 0)
        err = errno;
    // A cut-off picture would open as a broken one; better no file and the message.
    if (err != 0)
        std::remove(path.c_str());
    return err;
}
