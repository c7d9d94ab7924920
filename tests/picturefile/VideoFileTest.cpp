#include "picturefile/VideoFile.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quendrel {
namespace {

struct TVideoCase {
  const char* name;
  TVideoCodec codec;
  int framesPerSecond;
};

// What the container holds of each frame, as FFmpeg reads it back: the presentation time and
// the duration, in units of the stream's time base; in the order of presentation.
struct TFrameTimes {
  AVRational timeBase{0, 1};
  std::vector<std::int64_t> starts;
  std::vector<std::int64_t> durations;
};

TFrameTimes ReadFrameTimes(const std::string& path) {
  TFrameTimes times;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
    return times;
  const int stream = avformat_find_stream_info(format, nullptr) < 0
                         ? -1
                         : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  AVPacket* packet = av_packet_alloc();
  if (stream >= 0 && packet) {
    times.timeBase = format->streams[stream]->time_base;
    std::vector<std::pair<std::int64_t, std::int64_t>> frames;
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream)
        frames.emplace_back(packet->pts, packet->duration);
      av_packet_unref(packet);
    }
    // H.264 stores its frames in the order they are decoded in, not shown in.
    std::sort(frames.begin(), frames.end());
    for (const auto& [start, duration] : frames) {
      times.starts.push_back(start);
      times.durations.push_back(duration);
    }
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return times;
}

// Whether units of the time base are numerator / denominator seconds as near as the container
// holds them: less than a unit apart.
bool IsSeconds(std::int64_t units, AVRational timeBase, std::int64_t numerator,
               std::int64_t denominator) {
  const std::int64_t apart = units * timeBase.num * denominator - numerator * timeBase.den;
  return std::abs(apart) < timeBase.num * denominator;
}

class VideoTimestampsTest : public testing::TestWithParam<TVideoCase> {};

// Frame k is shown at k / F seconds for 1 / F, F the rate asked for: the first at 0, each one
// frame's duration after the one before, as the container's resolution holds them.
TEST_P(VideoTimestampsTest, FramesStartAtZeroOneFrameApart) {
  const TVideoCase& video = GetParam();
  constexpr int Width = 64, Height = 48, Frames = 10;
  std::string name = testing::TempDir() + "quendrel-video-XXXXXX";
  const int descriptor = mkstemp(name.data());
  ASSERT_GE(descriptor, 0);
  std::FILE* file = fdopen(descriptor, "wb");
  ASSERT_TRUE(file);
  {
    TVideoWriter writer(video.codec, Width, Height, video.framesPerSecond, 1);
    writer.Begin(file);
    std::vector<std::uint8_t> counts(Width * Height);
    for (int frame = 0; frame < Frames; ++frame) {
      for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = static_cast<std::uint8_t>((k / Width + k % Width + 7 * frame) % 101);
      writer.WriteFrame(counts.data());
    }
    writer.Finish();
  }
  ASSERT_EQ(std::fclose(file), 0);
  const TFrameTimes times = ReadFrameTimes(name);
  std::remove(name.c_str());
  ASSERT_EQ(times.starts.size(), std::size_t{Frames});
  for (int frame = 0; frame < Frames; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const auto k = static_cast<std::size_t>(frame);
    EXPECT_TRUE(IsSeconds(times.starts[k], times.timeBase, frame, video.framesPerSecond))
        << times.starts[k] << " × " << times.timeBase.num << "/" << times.timeBase.den << " s";
    EXPECT_TRUE(IsSeconds(times.durations[k], times.timeBase, 1, video.framesPerSecond))
        << times.durations[k] << " × " << times.timeBase.num << "/" << times.timeBase.den << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoTimestampsTest,
                         testing::Values(TVideoCase{"FFV1_in_Matroska", TVideoCodec::Ffv1, 30},
                                         TVideoCase{"VP9_in_WebM", TVideoCodec::Vp9, 30},
                                         TVideoCase{"H264_in_MP4", TVideoCodec::H264, 30},
                                         TVideoCase{"FFV1_in_Matroska_at_7", TVideoCodec::Ffv1, 7},
                                         TVideoCase{"H264_in_MP4_at_25", TVideoCodec::H264, 25}),
                         [](const testing::TestParamInfo<TVideoCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace quendrel
