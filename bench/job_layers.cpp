/*
 * Produces the layers the benchmarks put on a job: a logo image drawn with Qt, and the converter's
 * flag lists for text, image, effects and blurred areas. The file at LogoPath has to be written by
 * WriteLogo before the --image flag of WatermarkFlags refers to it.
 */
#include "job_layers.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace varno::bench {

std::string LogoPath(const std::string& program)
{
    return program + "/logo.png";
}

void WriteLogo(const std::string& path)
{
    QImage logo(320, 160, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 120, 20, 220));
    painter.setPen(Qt::NoPen);
    // The rounded rectangle leaves an 8-pixel transparent margin on each side (304 = 320 - 16, 144
    // = 160 - 16), and its alpha of 220 keeps it slightly see-through.
    painter.drawRoundedRect(QRectF(8, 8, 304, 144), 40, 40);
    painter.setBrush(QColor(255, 255, 255, 255));
    painter.drawEllipse(QPointF(80, 80), 48, 48);
    painter.end();
    // QImage::save picks the file format from the path's suffix, so the path should end in ".png"
    // as LogoPath's does.
    if (!logo.save(QString::fromStdString(path)))
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> WatermarkFlags(const std::string& logo)
{
    // The newline inside the text makes the two lines the summary describes.
    return {"--text",          "Varno Video Converter\nbenchmark run",
            "--font",          "DejaVu Sans",
            "--font-size",     "28",
            "--color",         "#FFFFFF",
            "--text-pos",      "5,80",
            "--image",         logo,
            "--image-pos",     "70,5",
            "--image-opacity", "200"};
}

std::vector<std::string> EffectFlags()
{
    return {"--brightness", "300", "--contrast", "20", "--saturation", "320", "--exposure", "40"};
}

std::vector<std::string> BlurFlags()
{
    return {"--blur", "5,5,30,20", "--blur", "70,30,25,40,blur,24", "--blur", "40,85,15,10,pixelate,16"};
}

} // namespace varno::bench
