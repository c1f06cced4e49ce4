/*
 * Writes job records and their frame edits as JSON objects and reads them back through
 * FieldReader. A FieldReader notes the first missing or mistyped field instead of stopping, so
 * each reader fills what it can and the caller checks Ok once at the end. Sub-objects are read by
 * making a new reader from the object an outer reader returns, and the whole read fails if any
 * reader along the way failed. Subtitles and blurred areas may be absent and then read as none;
 * every other field is required, and enumerations are stored as fixed names.
 */
#include "jobs/job_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <limits>
#include <type_traits>

namespace varno {

namespace {

// QString::fromStdString takes the bytes as UTF-8, so the JSON text holds them as UTF-8
// characters.
QJsonValue Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Reads fields of one object; the first missing or mistyped field makes the whole read fail.
class FieldReader
{
public:
    explicit FieldReader(const QJsonObject& object) : object_(object) {}

    bool Ok() const { return ok_; }

    void Read(const char* key, std::string& target)
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        // A missing key gives an undefined value, which fails here just like a value of the wrong
        // kind; the target keeps what it held.
        if (!value.isString()) {
            ok_ = false;
            return;
        }
        target = value.toString().toStdString();
    }
    void Read(const char* key, bool& target)
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (!value.isBool()) {
            ok_ = false;
            return;
        }
        target = value.toBool();
    }
    template <class Integer>
    void Read(const char* key, Integer& target)
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Whole numbers within the target's range only; doubles hold every µs count a file can have.
        const qint64 number = value.toInteger();
        bool fits = value.isDouble() && static_cast<double>(number) == value.toDouble();
        // For an int target, 3000000000 lies above the maximum and fails instead of wrapping;
        // unsigned targets also refuse any negative number.
        if constexpr (std::is_signed_v<Integer>)
            fits = fits && number >= std::numeric_limits<Integer>::min() &&
                   number <= std::numeric_limits<Integer>::max();
        else
            fits = fits && number >= 0 && static_cast<quint64>(number) <= std::numeric_limits<Integer>::max();
        if (!fits) {
            ok_ = false;
            return;
        }
        target = static_cast<Integer>(value.toInteger());
    }
    QJsonObject Object(const char* key)
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Returns an empty object even on failure, so a reader can still be built from it; every
        // read on that empty object then fails as well.
        if (!value.isObject())
            ok_ = false;
        return value.toObject();
    }

private:
    // A copy (Qt shares the data): a reader is often made from an object a call has just returned.
    QJsonObject object_;
    // Once false it never becomes true again, so one check after all reads covers them all.
    bool ok_ = true;
};

QJsonObject MarginsToJson(int top, int left, int bottom, int right)
{
    return {{"top", top}, {"left", left}, {"bottom", bottom}, {"right", right}};
}

// All four margins are read before the result is checked, so a failure may leave some of the
// outputs already overwritten.
bool ReadMargins(const QJsonObject& object, int& top, int& left, int& bottom, int& right)
{
    FieldReader reader(object);
    reader.Read("top", top);
    reader.Read("left", left);
    reader.Read("bottom", bottom);
    reader.Read("right", right);
    return reader.Ok();
}

// The one table used for writing and for reading, so every written name is one the reader accepts.
constexpr std::pair<SubtitleSource, const char*> kSubtitleSources[] = {
    {SubtitleSource::None, "none"}, {SubtitleSource::Stream, "stream"}, {SubtitleSource::File, "file"}};

QJsonObject SubtitlesToJson(const SubtitleChoice& choice)
{
    const char* source = "none";
    for (const auto& [value, name] : kSubtitleSources) {
        if (value == choice.Source)
            source = name;
    }
    return {{"source", source},          {"stream", choice.Stream},
            {"file", Text(choice.File)}, {"charset", Text(choice.Charset)},
            {"keep", choice.Keep},       {"foundBeside", choice.FoundBeside}};
}

// Lists written before jobs had subtitles have no such object: their jobs have none.
bool ReadSubtitles(const QJsonObject& job, SubtitleChoice& choice)
{
    if (!job.contains(QLatin1String("subtitles")))
        return true;
    // The outer reader fails only when "subtitles" is not an object; its empty result then makes
    // every inner read fail too.
    FieldReader outer(job);
    FieldReader reader(outer.Object("subtitles"));
    std::string source;
    reader.Read("source", source);
    reader.Read("stream", choice.Stream);
    reader.Read("file", choice.File);
    reader.Read("charset", choice.Charset);
    reader.Read("keep", choice.Keep);
    reader.Read("foundBeside", choice.FoundBeside);
    // The source name is matched only after all reads; an unknown name fails the whole read even
    // when every other field is well formed.
    bool known = false;
    for (const auto& [value, name] : kSubtitleSources) {
        if (source == name) {
            choice.Source = value;
            known = true;
        }
    }
    // A negative stream index is refused as well.
    return outer.Ok() && reader.Ok() && known && choice.Stream >= 0;
}

const char* BlurKindName(BlurKind kind)
{
    return kind == BlurKind::Pixelate ? "pixelate" : "blur";
}

QJsonArray BlursToJson(const std::vector<BlurArea>& blurs)
{
    QJsonArray array;
    // Each area becomes one object, and the array keeps the vector's order.
    for (const BlurArea& area : blurs)
        array.append(QJsonObject{{"x", area.X},
                                 {"y", area.Y},
                                 {"width", area.W},
                                 {"height", area.H},
                                 {"kind", BlurKindName(area.Kind)},
                                 {"strength", area.Strength},
                                 {"from", static_cast<qint64>(area.From)},
                                 {"to", static_cast<qint64>(area.To)}});
    return array;
}

// A list written before blurred areas existed has none: the field may be missing, but not damaged.
bool ReadBlurs(const QJsonObject& edits, std::vector<BlurArea>& blurs)
{
    const QJsonValue value = edits.value(QLatin1String("blurs"));
    // Cleared first, so a list without the field ends with no areas; on failure the vector holds
    // the areas read before the bad item.
    blurs.clear();
    if (value.isUndefined())
        return true;
    // A present field that is not an array counts as damage, not as absence.
    if (!value.isArray())
        return false;
    for (const QJsonValue& item : value.toArray()) {
        BlurArea area;
        std::string kind;
        // A non-object item gives an empty object whose reads all fail; isObject is still checked
        // below.
        FieldReader reader(item.toObject());
        reader.Read("x", area.X);
        reader.Read("y", area.Y);
        reader.Read("width", area.W);
        reader.Read("height", area.H);
        reader.Read("kind", kind);
        reader.Read("strength", area.Strength);
        reader.Read("from", area.From);
        reader.Read("to", area.To);
        // Only the two names BlurKindName writes are accepted; any other kind text fails the whole
        // list.
        if (!item.isObject() || !reader.Ok() ||
            (kind != BlurKindName(BlurKind::Gaussian) && kind != BlurKindName(BlurKind::Pixelate)))
            return false;
        area.Kind = kind == BlurKindName(BlurKind::Pixelate) ? BlurKind::Pixelate : BlurKind::Gaussian;
        blurs.push_back(area);
    }
    return true;
}

} // namespace

QJsonObject FrameEditsToJson(const FrameEdits& edits)
{
    const PictureEffects& effects = edits.Effects;
    const WatermarkFont& font = edits.Text.Font;
    const ImageLayer& image = edits.Image;
    // Groups the edits into five sub-objects; the font's colour and style are cast to qint64 for
    // the JSON number.
    return {
        {"effects", QJsonObject{{"brightness", effects.Brightness},
                                {"contrast", effects.Contrast},
                                {"saturation", effects.Saturation},
                                {"exposure", effects.Exposure},
                                {"processText", effects.ProcessText},
                                {"processImage", effects.ProcessImage}}},
        {"text", QJsonObject{{"text", Text(edits.Text.Text)},
                             {"font", QJsonObject{{"name", Text(font.Name)},
                                                  {"size", font.Size},
                                                  {"color", static_cast<qint64>(font.Color)},
                                                  {"style", static_cast<qint64>(font.Style)}}},
                             {"x", edits.Text.X},
                             {"y", edits.Text.Y}}},
        {"image", QJsonObject{{"file", Text(image.File)},
                              {"x", image.X},
                              {"y", image.Y},
                              {"alpha", image.Alpha},
                              {"transparentStyle", image.TransparentStyle}}},
        {"crop", MarginsToJson(edits.Crop.Top, edits.Crop.Left, edits.Crop.Bottom, edits.Crop.Right)},
        {"blurs", BlursToJson(edits.Blurs)},
    };
}

bool FrameEditsFromJson(const QJsonObject& object, FrameEdits& edits)
{
    FieldReader top(object);
    // The four required sub-objects are fetched first, and a missing one stops the read before any
    // field of `edits` is written.
    const QJsonObject effectsObject = top.Object("effects");
    const QJsonObject textObject = top.Object("text");
    const QJsonObject imageObject = top.Object("image");
    const QJsonObject cropObject = top.Object("crop");
    if (!top.Ok())
        return false;

    FieldReader effects(effectsObject);
    effects.Read("brightness", edits.Effects.Brightness);
    effects.Read("contrast", edits.Effects.Contrast);
    effects.Read("saturation", edits.Effects.Saturation);
    effects.Read("exposure", edits.Effects.Exposure);
    effects.Read("processText", edits.Effects.ProcessText);
    effects.Read("processImage", edits.Effects.ProcessImage);

    FieldReader text(textObject);
    text.Read("text", edits.Text.Text);
    text.Read("x", edits.Text.X);
    text.Read("y", edits.Text.Y);
    // The font object lies inside the text object, so its reader comes from the text reader, whose
    // Ok also covers whether "font" was an object.
    FieldReader font(text.Object("font"));
    font.Read("name", edits.Text.Font.Name);
    font.Read("size", edits.Text.Font.Size);
    font.Read("color", edits.Text.Font.Color);
    font.Read("style", edits.Text.Font.Style);

    FieldReader image(imageObject);
    image.Read("file", edits.Image.File);
    image.Read("x", edits.Image.X);
    image.Read("y", edits.Image.Y);
    image.Read("alpha", edits.Image.Alpha);
    image.Read("transparentStyle", edits.Image.TransparentStyle);

    CropMargins& crop = edits.Crop;
    // Checked left to right and stopping at the first failure, so crop and blurs are read only
    // when the other groups succeeded; fields already read stay in `edits`.
    return effects.Ok() && text.Ok() && font.Ok() && image.Ok() &&
           ReadMargins(cropObject, crop.Top, crop.Left, crop.Bottom, crop.Right) &&
           ReadBlurs(object, edits.Blurs);
}

std::string EncodeFrameEdits(const FrameEdits& edits)
{
    // Compact output puts the whole object on one line of text.
    return QJsonDocument(FrameEditsToJson(edits)).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<FrameEdits> DecodeFrameEdits(std::string_view text)
{
    // A failed parse gives a null document, which the isObject check below refuses, so the parse
    // error itself is not examined.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    FrameEdits edits;
    if (!document.isObject() || !FrameEditsFromJson(document.object(), edits))
        return std::nullopt;
    return edits;
}

QJsonObject JobRecordToJson(const JobRecord& job)
{
    return {
        {"batchIndex", job.BatchIndex},
        {"source", Text(job.SourceFile)},
        {"destination", Text(job.DestFile)},
        {"durationSeconds", job.DurationSec},
        {"duration", static_cast<qint64>(job.Duration)},
        {"trimStart", static_cast<qint64>(job.TrimStart)},
        {"trimLength", static_cast<qint64>(job.TrimLength)},
        {"zoom", Text(job.Zoom)},
        {"edits", FrameEditsToJson(job.Edits)},
        {"subtitles", SubtitlesToJson(job.Subtitles)},
        {"cropView", MarginsToJson(job.CropTopView, job.CropLeftView, job.CropBottomView, job.CropRightView)},
        {"textPosition", QJsonObject{{"horizontal", job.TextHorzPos}, {"vertical", job.TextVertPos}}},
        {"imagePosition", QJsonObject{{"horizontal", job.ImageHorzPos}, {"vertical", job.ImageVertPos}}},
    };
}

std::optional<JobRecord> JobRecordFromJson(const QJsonObject& object)
{
    // A fresh record that the caller only receives when every read succeeded, so a partly filled
    // record is never returned.
    JobRecord job;
    FieldReader reader(object);
    reader.Read("batchIndex", job.BatchIndex);
    reader.Read("source", job.SourceFile);
    reader.Read("destination", job.DestFile);
    reader.Read("durationSeconds", job.DurationSec);
    reader.Read("duration", job.Duration);
    reader.Read("trimStart", job.TrimStart);
    reader.Read("trimLength", job.TrimLength);
    reader.Read("zoom", job.Zoom);
    const QJsonObject edits = reader.Object("edits");
    const QJsonObject cropView = reader.Object("cropView");
    // Both position readers come from the outer reader, so a missing position object fails that
    // reader and the outer one.
    FieldReader text(reader.Object("textPosition"));
    FieldReader image(reader.Object("imagePosition"));
    text.Read("horizontal", job.TextHorzPos);
    text.Read("vertical", job.TextVertPos);
    image.Read("horizontal", job.ImageHorzPos);
    image.Read("vertical", job.ImageVertPos);
    // An empty source path is refused as well. Edits, subtitles and view crop are read only once
    // the flat fields have passed.
    if (!reader.Ok() || !text.Ok() || !image.Ok() || job.SourceFile.empty() ||
        !FrameEditsFromJson(edits, job.Edits) || !ReadSubtitles(object, job.Subtitles) ||
        !ReadMargins(cropView, job.CropTopView, job.CropLeftView, job.CropBottomView, job.CropRightView))
        return std::nullopt;
    return job;
}

} // namespace varno
