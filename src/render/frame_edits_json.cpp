/*
 * Converts FrameEdits to and from JSON objects and compact JSON text. One field list, VisitFields,
 * is walked by Writer to fill an object and by Reader to fill a default FrameEdits, so both
 * directions use the same keys. Reader records in Good whether any present field had the wrong
 * JSON type. The text functions wrap the object ones in a QJsonDocument.
 */
#include "render/frame_edits_json.h"

#include <QJsonDocument>

namespace varno {

namespace {

// One visitor walks the fields both ways, so writing and reading cannot drift apart.
template <class Visitor>
void VisitFields(FrameEdits& edits, Visitor&& field)
{
    field("brightness", edits.Effects.Brightness);
    field("contrast", edits.Effects.Contrast);
    field("saturation", edits.Effects.Saturation);
    field("exposure", edits.Effects.Exposure);
    field("effectsOnText", edits.Effects.ProcessText);
    field("effectsOnImage", edits.Effects.ProcessImage);
    field("text", edits.Text.Text);
    field("fontName", edits.Text.Font.Name);
    field("fontSize", edits.Text.Font.Size);
    field("fontColor", edits.Text.Font.Color);
    field("fontStyle", edits.Text.Font.Style);
    field("textX", edits.Text.X);
    field("textY", edits.Text.Y);
    field("image", edits.Image.File);
    field("imageX", edits.Image.X);
    field("imageY", edits.Image.Y);
    field("imageAlpha", edits.Image.Alpha);
    field("imageStyle", edits.Image.TransparentStyle);
    field("cropTop", edits.Crop.Top);
    field("cropLeft", edits.Crop.Left);
    field("cropBottom", edits.Crop.Bottom);
    field("cropRight", edits.Crop.Right);
}

struct Writer
{
    QJsonObject& Object;
    void operator()(const char* name, const std::string& value) const
    {
        Object[QString::fromLatin1(name)] = QString::fromStdString(value);
    }
    void operator()(const char* name, int value) const { Object[QString::fromLatin1(name)] = value; }
    void operator()(const char* name, bool value) const { Object[QString::fromLatin1(name)] = value; }
    // A double holds every 32-bit unsigned value exactly, so unsigned fields survive the trip
    // through a JSON number.
    void operator()(const char* name, unsigned value) const
    {
        Object[QString::fromLatin1(name)] = static_cast<double>(value);
    }
};

struct Reader
{
    QJsonObject Object;
    bool Good = true;

    QJsonValue Field(const char* name) const { return Object.value(QString::fromLatin1(name)); }
    // A missing key reads as undefined and leaves Good as it was. A present key of the wrong type,
    // null included, makes Good false, and later fields cannot undo that.
    void Refuse(const QJsonValue& value) { Good = Good && value.isUndefined(); }

    void operator()(const char* name, std::string& value)
    {
        if (const QJsonValue field = Field(name); field.isString())
            value = field.toString().toStdString();
        else
            Refuse(field);
    }
    void operator()(const char* name, int& value)
    {
        // QJsonValue::toInt gives 0 for a number that is fractional or outside int's range, rather
        // than refusing it.
        if (const QJsonValue field = Field(name); field.isDouble())
            value = field.toInt();
        else
            Refuse(field);
    }
    void operator()(const char* name, bool& value)
    {
        if (const QJsonValue field = Field(name); field.isBool())
            value = field.toBool();
        else
            Refuse(field);
    }
    void operator()(const char* name, unsigned& value)
    {
        const QJsonValue field = Field(name);
        // The cast drops any fraction, so 3.7 is read as 3.
        if (field.isDouble() && field.toDouble() >= 0 && field.toDouble() <= 4294967295.0)
            value = static_cast<unsigned>(field.toDouble());
        else
            Refuse(field);
    }
};

} // namespace

QJsonObject FrameEditsToJson(const FrameEdits& edits)
{
    QJsonObject object;
    // VisitFields takes the fields by non-const reference, so writing walks a copy.
    FrameEdits copy = edits;
    VisitFields(copy, Writer{object});
    return object;
}

std::optional<FrameEdits> FrameEditsFromJson(const QJsonObject& object)
{
    FrameEdits edits;
    // reader is passed as an lvalue, so the visitor binds to this instance and its Good is the one
    // checked afterwards.
    Reader reader{object};
    VisitFields(edits, reader);
    if (!reader.Good)
        return std::nullopt;
    return edits;
}

std::string EncodeFrameEdits(const FrameEdits& edits)
{
    return QJsonDocument(FrameEditsToJson(edits)).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<FrameEdits> DecodeFrameEdits(std::string_view text)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // Malformed text, or a top-level array or scalar, gives nothing.
    if (!document.isObject())
        return std::nullopt;
    return FrameEditsFromJson(document.object());
}

} // namespace varno
