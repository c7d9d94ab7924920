#include "picturefile/VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include "renderer/BandColor.h"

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

// The frames of a video as FFmpeg decodes them and swscale converts them to RGB, reading 4:2:0
// and 4:4:4 as BT.709 in the limited range: width × height × 3 bytes a frame.
struct TDecodedVideo {
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint8_t>> frames;
};

TDecodedVideo DecodeToRgb(const std::string& path) {
  TDecodedVideo video;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
    return video;
  const AVCodec* codec = nullptr;
  const int stream = avformat_find_stream_info(format, nullptr) < 0
                         ? -1
                         : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext* decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* conversion = nullptr;
  const auto take = [&] {
    while (avcodec_receive_frame(decoder, frame) >= 0) {
      video.width = frame->width;
      video.height = frame->height;
      conversion = sws_getCachedContext(
          conversion, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
          frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      sws_setColorspaceDetails(conversion, sws_getCoefficients(SWS_CS_ITU709), 0,
                               sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
      std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width) * frame->height * 3);
      std::uint8_t* rows[] = {rgb.data()};
      const int stride[] = {frame->width * 3};
      sws_scale(conversion, frame->data, frame->linesize, 0, frame->height, rows, stride);
      video.frames.push_back(std::move(rgb));
    }
  };
  if (decoder && packet && frame &&
      avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0 &&
      avcodec_open2(decoder, codec, nullptr) >= 0) {
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
        take();
      av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    take();
  }
  sws_freeContext(conversion);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return video;
}

struct TColoursCase {
  const char* name;
  TVideoCodec codec;
  int width;
  int height;
  int threads;
  int tolerance;  // of a colour away from the edges of the stripes, in each component
};

class VideoColoursTest : public testing::TestWithParam<TColoursCase> {};

// Stripes 8 pixels wide, each of another count, decode to the colours of their counts: exactly in
// FFV1, within the codec's loss in VP9 and H.264, the last column of an odd width too.
TEST_P(VideoColoursTest, StripesDecodeToTheColoursOfTheirCounts) {
  const TColoursCase& video = GetParam();
  constexpr int Frames = 3, Stripe = 8;
  std::string name = testing::TempDir() + "quendrel-colours-XXXXXX";
  const int descriptor = mkstemp(name.data());
  ASSERT_GE(descriptor, 0);
  std::FILE* file = fdopen(descriptor, "wb");
  ASSERT_TRUE(file);
  // Each stripe takes another colour from frame to frame, so that a pixel the conversion leaves
  // unwritten keeps a colour of the frame before.
  const auto countAt = [](int x, int frame) { return (x / Stripe * 37 + 5 + 29 * frame) % 101; };
  {
    TVideoWriter writer(video.codec, video.width, video.height, 30, video.threads);
    writer.Begin(file);
    std::vector<std::uint8_t> counts(static_cast<std::size_t>(video.width) * video.height);
    for (int frame = 0; frame < Frames; ++frame) {
      for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = static_cast<std::uint8_t>(countAt(static_cast<int>(k % video.width), frame));
      writer.WriteFrame(counts.data());
    }
    writer.Finish();
  }
  ASSERT_EQ(std::fclose(file), 0);
  const TDecodedVideo decoded = DecodeToRgb(name);
  std::remove(name.c_str());
  ASSERT_EQ(decoded.width, video.width);
  ASSERT_EQ(decoded.height, video.height);
  ASSERT_EQ(decoded.frames.size(), std::size_t{Frames});
  std::vector<int> columns;
  for (int x = Stripe / 2; x < video.width; x += Stripe)
    columns.push_back(x);
  columns.push_back(video.width - 1);
  const int y = video.height / 2;
  for (int frame = 0; frame < Frames; ++frame)
    for (const int x : columns) {
      const TColor color = BandColor(countAt(x, frame));
      const std::uint8_t* pixel = decoded.frames[static_cast<std::size_t>(frame)].data() +
                                  (static_cast<std::size_t>(y) * video.width + x) * 3;
      const int expected[] = {RedOf(color), GreenOf(color), BlueOf(color)};
      for (int component = 0; component < 3; ++component)
        EXPECT_NEAR(pixel[component], expected[component], video.tolerance)
            << "frame " << frame << ", column " << x << ", component " << component;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, VideoColoursTest,
    testing::Values(TColoursCase{"FFV1", TVideoCodec::Ffv1, 64, 48, 1, 0},
                    TColoursCase{"FFV1_odd_on_threads", TVideoCodec::Ffv1, 65, 67, 4, 0},
                    TColoursCase{"VP9", TVideoCodec::Vp9, 64, 48, 1, 12},
                    TColoursCase{"VP9_odd_on_threads", TVideoCodec::Vp9, 65, 49, 4, 12},
                    TColoursCase{"H264", TVideoCodec::H264, 64, 48, 1, 12},
                    TColoursCase{"H264_odd_on_threads", TVideoCodec::H264, 65, 49, 4, 12}),
    [](const testing::TestParamInfo<TColoursCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quendrel
