/*
 * Encodes and decodes the newline-ended JSON lines exchanged between the run and its worker: the
 * job line sent to the worker, and the progress, picture, log and end lines sent back. Input and
 * output records are converted field by field through VisitFields, which lists each record's
 * fields once. Writer walks those fields to build a JSON object, and Reader walks them to fill a
 * record from one. Every 64-bit value travels as decimal text. Decoding checks the job's type and
 * version, rejects damaged records, and validates a picture header's size so the raw bytes that
 * follow it can be copied into a bitmap of that size.
 */
#include "convert/worker_protocol.h"

#include "media/bitmap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace varno {

namespace {

// Far beyond any picture a converter shows; a header beyond it is damage, not a picture to allocate for.
constexpr int kLargestPictureSide = 16384;

// One visitor walks a record's fields both ways, so writing and reading cannot drift apart.
template <class Visitor>
void VisitFields(InputOptions& input, Visitor&& field)
{
    // The names listed here are the JSON keys for both directions at once. Renaming one changes
    // the wire format for writer and reader together.
    field("FileName", input.FileName);
    field("FileFormat", input.FileFormat);
    field("StartTime", input.StartTime);
    field("ProgramID", input.ProgramID);
    field("ExtOptions", input.ExtOptions);
    field("SubtitleFile", input.SubtitleFile);
    field("SubtitleCharset", input.SubtitleCharset);
}

template <class Visitor>
void VisitFields(StreamTags& tags, Visitor&& field)
{
    // Walked by the StreamTags overloads of Writer and Reader, which nest it as its own JSON
    // object inside the record.
    field("Timestamp", tags.Timestamp);
    field("Year", tags.Year);
    field("Track", tags.Track);
    field("Title", tags.Title);
    field("Author", tags.Author);
    field("Copyright", tags.Copyright);
    field("Comment", tags.Comment);
    field("Album", tags.Album);
    field("Genre", tags.Genre);
}

template <class Visitor>
void VisitFields(OutputOptions& output, Visitor&& field)
{
    // Each field's type selects the matching Writer and Reader overload, so a field of a new type
    // needs an overload in both.
    field("FileName", output.FileName);
    field("FileFormat", output.FileFormat);
    field("PacketSize", output.PacketSize);
    field("MuxRate", output.MuxRate);
    field("MuxDelay", output.MuxDelay);
    field("MuxPreload", output.MuxPreload);
    field("AudioCodec", output.AudioCodec);
    field("AudioPreset", output.AudioPreset);
    field("DisableAudio", output.DisableAudio);
    field("AudioVolume", output.AudioVolume);
    field("AudioChannels", output.AudioChannels);
    field("AudioSampleRate", output.AudioSampleRate);
    field("AudioBitrate", output.AudioBitrate);
    field("AudioBitrateTolerance", output.AudioBitrateTolerance);
    field("AudioLanguage", output.AudioLanguage);
    field("AudioSyncMethod", output.AudioSyncMethod);
    field("AudioTag", output.AudioTag);
    field("VideoCodec", output.VideoCodec);
    field("VideoPreset", output.VideoPreset);
    field("DisableVideo", output.DisableVideo);
    field("FrameRate", output.FrameRate);
    field("FrameSize", output.FrameSize);
    field("AspectRatio", output.AspectRatio);
    field("CropTop", output.CropTop);
    field("CropBottom", output.CropBottom);
    field("CropLeft", output.CropLeft);
    field("CropRight", output.CropRight);
    field("GOPSize", output.GOPSize);
    field("VideoBitrate", output.VideoBitrate);
    field("MaxRate", output.MaxRate);
    field("MinRate", output.MinRate);
    field("BitrateTolerance", output.BitrateTolerance);
    field("BufferSize", output.BufferSize);
    field("VideoSyncMethod", output.VideoSyncMethod);
    field("VideoTag", output.VideoTag);
    field("VideoFilters", output.VideoFilters);
    field("PictureSubtitleFile", output.PictureSubtitleFile);
    field("PictureSubtitleStream", output.PictureSubtitleStream);
    field("VideoLanguage", output.VideoLanguage);
    field("SubtitleCodec", output.SubtitleCodec);
    field("SubtitlePreset", output.SubtitlePreset);
    field("DisableSubtitle", output.DisableSubtitle);
    field("SubtitleLanguage", output.SubtitleLanguage);
    field("SubtitleInput", output.SubtitleInput);
    field("SubtitleStream", output.SubtitleStream);
    field("InputSync", output.InputSync);
    field("CopyTimestamps", output.CopyTimestamps);
    field("StartTime", output.StartTime);
    field("RecordingTime", output.RecordingTime);
    field("StreamInfo", output.StreamInfo);
    field("Target", output.Target);
    field("TVStandard", output.TVStandard);
    field("DefaultTVStandard", output.DefaultTVStandard);
    field("CustomHook", output.CustomHook);
    field("Join", output.Join);
    field("ExtOptions", output.ExtOptions);
    // The two-pass fields travel with the record, so the worker learns which pass to run and where
    // the statistics are kept.
    field("TwoPass", output.TwoPass);
    field("Pass", output.Pass);
    field("PassLogFile", output.PassLogFile);
}

QString Key(const char* name)
{
    return QString::fromLatin1(name);
}

class Writer
{
public:
    // Holds the caller's object by reference, so the object must outlive the walk.
    explicit Writer(QJsonObject& object) : object_(object) {}
    void operator()(const char* name, const std::string& value)
    {
        object_[Key(name)] = QString::fromStdString(value);
    }
    // int, bool and double go out as plain JSON numbers and booleans.
    void operator()(const char* name, int value) { object_[Key(name)] = value; }
    void operator()(const char* name, bool value) { object_[Key(name)] = value; }
    void operator()(const char* name, double value) { object_[Key(name)] = value; }
    // Decimal text: a JSON number cannot carry every 64-bit value, the no-timestamp value among them.
    void operator()(const char* name, std::int64_t value)
    {
        // For example, 1234567890123 is written as the string "1234567890123".
        object_[Key(name)] = QString::number(static_cast<qlonglong>(value));
    }
    void operator()(const char* name, StreamTags& tags)
    {
        // A nested Writer fills a separate object, which is then stored under the field's key.
        QJsonObject inner;
        VisitFields(tags, Writer(inner));
        object_[Key(name)] = inner;
    }

private:
    QJsonObject& object_;
};

// A field missing from the line keeps its initial value; a field of the wrong kind makes the line unreadable.
class Reader
{
public:
    explicit Reader(const QJsonObject& object) : object_(object) {}
    bool Good() const { return good_; }
    void operator()(const char* name, std::string& value)
    {
        if (const QJsonValue field = Field(name); field.isString())
            value = field.toString().toStdString();
        else
            Refuse(field);
    }
    // An int must arrive as a JSON number; a string holding digits is refused.
    void operator()(const char* name, int& value)
    {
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
    void operator()(const char* name, double& value)
    {
        if (const QJsonValue field = Field(name); field.isDouble())
            value = field.toDouble();
        else
            Refuse(field);
    }
    void operator()(const char* name, std::int64_t& value)
    {
        const QJsonValue field = Field(name);
        bool number = false;
        // The value must be a string that parses as an integer, such as "-42". A JSON number or
        // text like "12a" is refused, and a missing field parses to nothing but is let through by
        // Refuse.
        const qlonglong read = field.toString().toLongLong(&number);
        if (field.isString() && number)
            value = read;
        else
            Refuse(field);
    }
    void operator()(const char* name, StreamTags& tags)
    {
        const QJsonValue field = Field(name);
        if (!field.isObject()) {
            Refuse(field);
            return;
        }
        Reader inner(field.toObject());
        VisitFields(tags, inner);
        // The nested Reader's verdict is joined to this one, so a bad tag fails the whole record.
        good_ = good_ && inner.Good();
    }

private:
    QJsonValue Field(const char* name) const { return object_.value(Key(name)); }
    // A missing field (undefined) leaves good_ unchanged and keeps the field's initial value. Any
    // present field of the wrong kind, null included, clears good_ for the rest of the walk.
    void Refuse(const QJsonValue& field) { good_ = good_ && field.isUndefined(); }

    // Stored by value because callers pass temporaries such as field.toObject(), which would not
    // outlive a reference.
    QJsonObject object_;
    bool good_ = true;
};

// Takes the record by value because VisitFields needs non-const references, while callers hold
// const records.
template <class Record>
QJsonObject ToObject(Record record)
{
    QJsonObject object;
    VisitFields(record, Writer(object));
    return object;
}

template <class Record>
bool FromObject(const QJsonValue& value, Record& record)
{
    // A value that is not an object, including a missing one, fails outright.
    if (!value.isObject())
        return false;
    Reader reader(value.toObject());
    VisitFields(record, reader);
    return reader.Good();
}

std::string Line(const QJsonObject& object)
{
    // Compact JSON escapes newlines inside strings, so the added newline is the only one in the
    // line.
    std::string line = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    line += '\n';
    return line;
}

QJsonObject Message(const char* type)
{
    QJsonObject object;
    object["type"] = QString::fromLatin1(type);
    return object;
}

std::int64_t Integer(const QJsonObject& object, const char* name)
{
    // A missing or unparsable field gives 0, with no error raised.
    return object.value(Key(name)).toString().toLongLong();
}

QString Number(std::int64_t value)
{
    return QString::number(static_cast<qlonglong>(value));
}

} // namespace

std::string EncodeWorkerJob(const WorkerJob& job)
{
    QJsonObject object = Message("job");
    // Lets DecodeWorkerJob refuse a job written by a build with a different protocol.
    object["version"] = kWorkerProtocolVersion;
    object["input"] = ToObject(job.Input);
    QJsonArray outputs;
    for (const TaskOutput& output : job.Outputs) {
        QJsonObject entry;
        entry["file"] = QString::fromStdString(output.FileName);
        // An output without a record carries only its file name, and decoding then leaves its
        // Record empty.
        if (output.Record)
            entry["record"] = ToObject(*output.Record);
        outputs.append(entry);
    }
    object["outputs"] = outputs;
    object["hook"] = QString::fromStdString(job.HookData);
    object["priority"] = static_cast<int>(job.Priority);
    object["progressInterval"] = job.ProgressIntervalMs;
    object["pictures"] = job.Pictures;
    object["pictureWidth"] = job.PictureWidth;
    object["pictureHeight"] = job.PictureHeight;
    object["logLevel"] = static_cast<int>(job.Level);
    return Line(object);
}

std::optional<WorkerJob> DecodeWorkerJob(std::string_view line, std::string& error)
{
    // Anything but a JSON object of type "job" fails with the same message, parse errors included.
    QJsonParseError parse{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &parse);
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value("type").toString() != "job") {
        error = "the worker was not given a job";
        return std::nullopt;
    }
    if (object.value("version").toInt() != kWorkerProtocolVersion) {
        error = "the worker was given a job of another version (" +
                std::to_string(object.value("version").toInt()) + ")";
        return std::nullopt;
    }
    WorkerJob job;
    // Each record's verdict is joined into good, so one damaged record fails the whole job, though
    // every output is still read.
    bool good = FromObject(object.value("input"), job.Input);
    for (const QJsonValue entry : object.value("outputs").toArray()) {
        TaskOutput output{entry.toObject().value("file").toString().toStdString(), std::nullopt};
        if (entry.toObject().contains("record")) {
            OutputOptions record;
            good = good && FromObject(entry.toObject().value("record"), record);
            output.Record = record;
        }
        job.Outputs.push_back(std::move(output));
    }
    job.HookData = object.value("hook").toString().toStdString();
    // A priority outside Idle..Lowest keeps WorkerJob's default, and the log level below is
    // handled the same way.
    const int priority = object.value("priority").toInt();
    if (priority >= static_cast<int>(WorkerPriority::Idle) &&
        priority <= static_cast<int>(WorkerPriority::Lowest))
        job.Priority = static_cast<WorkerPriority>(priority);
    // A missing interval keeps the default, and negative picture sizes are raised to 0.
    job.ProgressIntervalMs = object.value("progressInterval").toInt(job.ProgressIntervalMs);
    job.Pictures = object.value("pictures").toBool();
    job.PictureWidth = std::max(0, object.value("pictureWidth").toInt());
    job.PictureHeight = std::max(0, object.value("pictureHeight").toInt());
    const int level = object.value("logLevel").toInt(static_cast<int>(LogLevel::Info));
    if (level >= static_cast<int>(LogLevel::Quiet) && level <= static_cast<int>(LogLevel::Debug))
        job.Level = static_cast<LogLevel>(level);
    // A job with no outputs counts as damaged too.
    if (!good || job.Outputs.empty()) {
        error = "the worker's job is damaged";
        return std::nullopt;
    }
    return job;
}

std::string EncodeProgressMessage(const ProgressReport& report)
{
    QJsonObject object = Message("progress");
    object["file"] = report.FileIndex;
    object["frame"] = report.FrameNumber;
    object["fps"] = report.Fps;
    object["quality"] = report.Quality;
    object["bitRate"] = report.BitRate;
    // Size, time and total go out as decimal text, read back by Integer.
    object["size"] = Number(report.Size);
    object["time"] = Number(report.Time);
    object["total"] = Number(report.TotalDuration);
    object["last"] = report.Last;
    object["line"] = QString::fromStdString(report.Line);
    return Line(object);
}

std::string EncodePictureMessage(const WorkerPictureHeader& picture)
{
    QJsonObject object = Message("picture");
    object["width"] = picture.Width;
    object["height"] = picture.Height;
    object["frame"] = picture.FrameNumber;
    object["pts"] = Number(picture.PTS);
    // The byte count tells Serve how many raw bytes follow this line.
    object["bytes"] = Number(picture.Bytes);
    return Line(object);
}

std::string EncodeLogMessage(LogLevel level, std::string_view text)
{
    QJsonObject object = Message("log");
    object["level"] = static_cast<int>(level);
    // The text is taken as UTF-8; JSON escaping keeps any newline in it inside the single line.
    object["text"] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return Line(object);
}

std::string EncodeEndMessage(const WorkerEnd& end)
{
    QJsonObject object = Message("end");
    object["finished"] = end.Finished;
    object["failed"] = end.Failed;
    object["message"] = QString::fromStdString(end.Message);
    return Line(object);
}

// Missing numbers decode as 0 and missing flags as false. Only a picture header is checked.
std::optional<WorkerMessage> DecodeWorkerMessage(std::string_view line)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString type = object.value("type").toString();
    WorkerMessage message;
    if (type == "progress") {
        message.Type = WorkerMessage::Kind::Progress;
        ProgressReport& report = message.Progress;
        report.FileIndex = object.value("file").toInt();
        report.FrameNumber = object.value("frame").toInt();
        report.Fps = object.value("fps").toInt();
        report.Quality = static_cast<float>(object.value("quality").toDouble());
        report.BitRate = object.value("bitRate").toDouble();
        report.Size = Integer(object, "size");
        report.Time = Integer(object, "time");
        report.TotalDuration = Integer(object, "total");
        report.Last = object.value("last").toBool();
        report.Line = object.value("line").toString().toStdString();
    } else if (type == "picture") {
        message.Type = WorkerMessage::Kind::Picture;
        WorkerPictureHeader& picture = message.Picture;
        picture.Width = object.value("width").toInt();
        picture.Height = object.value("height").toInt();
        picture.FrameNumber = object.value("frame").toInt();
        picture.PTS = Integer(object, "pts");
        picture.Bytes = Integer(object, "bytes");
        // Each side must lie in 1..16384, and the byte count must equal BitmapStride(width) times
        // height exactly, so Serve's copy into a bitmap of that size fits.
        if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > kLargestPictureSide ||
            picture.Height > kLargestPictureSide ||
            picture.Bytes != static_cast<std::int64_t>(BitmapStride(picture.Width)) * picture.Height)
            return std::nullopt;
    } else if (type == "log") {
        message.Type = WorkerMessage::Kind::Log;
        // An out-of-range level is clamped rather than refused, and a missing one reads as Info.
        const int level = object.value("level").toInt(static_cast<int>(LogLevel::Info));
        message.Level = static_cast<LogLevel>(
            std::clamp(level, static_cast<int>(LogLevel::Quiet), static_cast<int>(LogLevel::Debug)));
        message.Text = object.value("text").toString().toStdString();
    } else if (type == "end") {
        message.Type = WorkerMessage::Kind::End;
        message.End.Finished = object.value("finished").toBool();
        message.End.Failed = object.value("failed").toBool();
        message.End.Message = object.value("message").toString().toStdString();
    } else {
        // An unknown type is undecodable, and Serve then ends the worker.
        return std::nullopt;
    }
    return message;
}

} // namespace varno
