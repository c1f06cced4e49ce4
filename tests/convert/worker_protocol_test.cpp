// The lines between a run and its worker: a job and the events read back as they were written, and
// what is not a message of this build is refused.
#include "convert/worker_protocol.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(WorkerProtocol, AJobReadsBackWithEveryKindOfField)
{
    // Every kind of field is set away from its default: text with non-ASCII letters, integers,
    // doubles, booleans, enums, an absent record and a string that itself holds JSON.
    WorkerJob job;
    job.Input.FileName = "/films/ä b.mkv";
    job.Input.StartTime = 2'500'000;
    OutputOptions record;
    record.FileName = "/out/x.mp4";
    record.VideoBitrate = 768000;
    record.MuxDelay = 0.7;
    record.DisableSubtitle = true;
    record.SubtitleInput = 1;
    record.SubtitleStream = 3;
    job.Input.SubtitleFile = "/films/film.en.srt";
    // An apostrophe, colon, comma and brackets in a path, and quotes and a newline in the title,
    // must all come back unchanged.
    record.PictureSubtitleFile = "/films/it's: a, [b].mkv";
    record.PictureSubtitleStream = 4;
    record.RecordingTime = kNoTimestamp; // a value no JSON number carries exactly
    record.StreamInfo.Title = "Title \"quoted\"\n";
    record.StreamInfo.Timestamp = 40000.25;
    job.Outputs = {{"/out/x.mp4", record}, {"/out/plain.avi", std::nullopt}};
    job.HookData = R"({"text":"hi"})";
    job.Priority = WorkerPriority::Idle;
    job.Pictures = true;
    job.PictureWidth = 389;
    job.Level = LogLevel::Verbose;

    // The encoded job must be exactly one line, ending in its only newline; the decoder is given
    // the text without it.
    const std::string line = EncodeWorkerJob(job);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line";
    std::string error;
    const std::optional<WorkerJob> read = DecodeWorkerJob(line.substr(0, line.size() - 1), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->Input.FileName, job.Input.FileName);
    EXPECT_EQ(read->Input.StartTime, 2'500'000);
    // ProgramID is never set, and it comes back as -1.
    EXPECT_EQ(read->Input.ProgramID, -1);
    ASSERT_EQ(read->Outputs.size(), 2u);
    ASSERT_TRUE(read->Outputs[0].Record);
    const OutputOptions& back = *read->Outputs[0].Record;
    EXPECT_EQ(back.VideoBitrate, 768000);
    EXPECT_DOUBLE_EQ(back.MuxDelay, 0.7);
    EXPECT_TRUE(back.DisableSubtitle);
    EXPECT_EQ(back.SubtitleInput, 1);
    EXPECT_EQ(back.SubtitleStream, 3);
    EXPECT_EQ(read->Input.SubtitleFile, job.Input.SubtitleFile);
    EXPECT_EQ(back.PictureSubtitleFile, record.PictureSubtitleFile);
    EXPECT_EQ(back.PictureSubtitleStream, 4);
    EXPECT_EQ(back.RecordingTime, kNoTimestamp);
    EXPECT_EQ(back.StreamInfo.Title, record.StreamInfo.Title);
    EXPECT_DOUBLE_EQ(back.StreamInfo.Timestamp, 40000.25);
    EXPECT_FALSE(read->Outputs[1].Record);
    EXPECT_EQ(read->HookData, job.HookData);
    EXPECT_EQ(read->Priority, WorkerPriority::Idle);
    EXPECT_TRUE(read->Pictures);
    EXPECT_EQ(read->PictureWidth, 389);
    EXPECT_EQ(read->Level, LogLevel::Verbose);
}

TEST(WorkerProtocol, LinesThatAreNoJobOfThisVersionAreRefused)
{
    WorkerJob job;
    job.Outputs = {{"/out/x.avi", std::nullopt}};
    std::string line = EncodeWorkerJob(job);
    // The decoders take a line without its newline, so it is dropped before the line is altered.
    line.pop_back();
    const std::string otherVersion = [&] {
        std::string text = line;
        // 11 is the length of "version":1, so only the number changes, to a version this build
        // does not read.
        text.replace(text.find("\"version\":1"), 11, "\"version\":9");
        return text;
    }();
    const std::string wrongKind = [&] {
        std::string text = line;
        // 13 covers "FileName":"", which turns an empty string into the number 7, a field of the
        // wrong kind.
        text.replace(text.find("\"FileName\":\"\""), 13, "\"FileName\":7");
        return text;
    }();
    // Empty text, a bare word, half a job, the two altered lines and a job with no fields are each
    // refused, with a message left in error.
    for (const std::string& bad : {std::string(), std::string("stop"), line.substr(0, line.size() / 2),
                                   otherVersion, wrongKind, std::string(R"({"type":"job","version":1})")}) {
        std::string error;
        EXPECT_FALSE(DecodeWorkerJob(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(WorkerProtocol, EventsReadBackAndAPictureMustFitItsSize)
{
    ProgressReport report;
    report.FrameNumber = 42;
    // Five billion does not fit in 32 bits, so this checks that the size travels as a 64-bit
    // number.
    report.Size = 5'000'000'000;
    report.Time = 1'234'567;
    report.TotalDuration = -1;
    report.Last = true;
    std::string line = EncodeProgressMessage(report);
    std::optional<WorkerMessage> message = DecodeWorkerMessage(line.substr(0, line.size() - 1));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, WorkerMessage::Kind::Progress);
    EXPECT_EQ(message->Progress.FrameNumber, 42);
    EXPECT_EQ(message->Progress.Size, 5'000'000'000);
    EXPECT_EQ(message->Progress.TotalDuration, -1);
    EXPECT_TRUE(message->Progress.Last);

    // The second field comes back as Failed, and the text comes back as the message.
    line = EncodeEndMessage({false, true, "The reason"});
    message = DecodeWorkerMessage(line.substr(0, line.size() - 1));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, WorkerMessage::Kind::End);
    EXPECT_TRUE(message->End.Failed);
    EXPECT_EQ(message->End.Message, "The reason");

    // Rows of 15 bytes are padded to 16, so with three rows the size must be 48.
    WorkerPictureHeader picture{5, 3, 7, 280000, 16 * 3};
    line = EncodePictureMessage(picture);
    message = DecodeWorkerMessage(line.substr(0, line.size() - 1));
    ASSERT_TRUE(message) << "rows of 15 bytes padded to 16";
    EXPECT_EQ(message->Picture.Bytes, 48);
    // Each of these headers must be refused: 45 bytes, the same rows without padding; a zero in
    // the first field; and a 100000 by 100000 picture.
    for (const WorkerPictureHeader& wrong :
         {WorkerPictureHeader{5, 3, 0, 0, 45}, WorkerPictureHeader{0, 3, 0, 0, 0},
          WorkerPictureHeader{100000, 100000, 0, 0, 30000400000}}) {
        line = EncodePictureMessage(wrong);
        EXPECT_FALSE(DecodeWorkerMessage(line.substr(0, line.size() - 1))) << line;
    }
    // A type this build does not know, and a line that is not JSON at all, both give no message.
    EXPECT_FALSE(DecodeWorkerMessage("{\"type\":\"gossip\"}"));
    EXPECT_FALSE(DecodeWorkerMessage("Segmentation fault"));
}

} // namespace
} // namespace varno::test
