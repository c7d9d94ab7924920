#include "VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "picturefile/FfmpegLog.h"
#include "renderer/BandColor.h"
#include "renderer/EscapeCount.h"

namespace quendrel {

namespace {

// How each codec is encoded. VP9 and H.264 are set for pictures of hard edges and fine
// detail, at a quality where the bands' edges stay clean; both hold a bounded number of frames
// back for their rate control, whatever the length of the video. What each encoder holds
// grows with the size of the frame alone, measured at 1920 × 1080 on 8 threads and rounded up:
// FFV1 keeps a zeroed packet for the largest frame it could write, some 157 bytes a pixel;
// VP9 and H.264 keep the frames of their look-ahead and their threads.
struct TCodecSettings {
  const char* name;       // as a message names it
  const char* encoder;    // as FFmpeg names it
  const char* container;  // as FFmpeg names it
  AVPixelFormat pixels;
  int bytesAPixel;  // what the encoder holds
};

const TCodecSettings& SettingsOf(TVideoCodec codec) {
  static const TCodecSettings settings[] = {
      {"FFV1", "ffv1", "matroska", AV_PIX_FMT_BGR0, 176},
      {"VP9", "libvpx-vp9", "webm", AV_PIX_FMT_YUV420P, 160},
      {"H.264", "libx264", "mp4", AV_PIX_FMT_YUV420P, 176},
  };
  return settings[static_cast<int>(codec)];
}

// The colours of counts 0 to 100 as the bytes of a BGR0 pixel.
std::array<std::array<std::uint8_t, 4>, MaxIterations + 1> PixelsOfCounts() {
  std::array<std::array<std::uint8_t, 4>, MaxIterations + 1> pixels{};
  for (int count = 0; count <= MaxIterations; ++count) {
    const TColor color = count == 0 ? clBtnFace : BandColor(count);
    pixels[static_cast<std::size_t>(count)] = {BlueOf(color), GreenOf(color), RedOf(color), 0};
  }
  return pixels;
}

// FFV1 shares a frame out among threads in slices, which it needs a few pixels of each side
// for; a smaller picture is encoded on one thread, with none.
constexpr int SlicedSide = 64;
constexpr int Slices = 24;

}  // namespace

const char* VideoCodecName(TVideoCodec codec) {
  return SettingsOf(codec).name;
}

struct TVideoWriter::THandles {
  const TCodecSettings* settings = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVFrame* colours = nullptr;    // the picture in BGR0
  AVFrame* converted = nullptr;  // in the encoder's format, where that is another
  SwsContext* conversion = nullptr;
  AVPacket* packet = nullptr;
  std::FILE* file = nullptr;
  int writeError = 0;  // the errno of a failed write
  std::int64_t frames = 0;
  bool failed = false;

  ~THandles() {
    if (format && format->pb) {
      av_freep(&format->pb->buffer);
      avio_context_free(&format->pb);
    }
    avformat_free_context(format);
    avcodec_free_context(&encoder);
    av_frame_free(&colours);
    av_frame_free(&converted);
    sws_freeContext(conversion);
    av_packet_free(&packet);
  }

  // A failure of FFmpeg ends the video: a failed write with the system's error, any other with
  // what FFmpeg says of it.
  void Check(int result, const char* doing) {
    if (result >= 0)
      return;
    failed = true;
    if (writeError != 0)
      throw std::system_error(writeError, std::generic_category());
    throw std::runtime_error(std::string("FFmpeg cannot ") + doing + ": " +
                             FfmpegErrorText(result));
  }

  static int Write(void* opaque, std::uint8_t* bytes, int size) {
    auto& handles = *static_cast<THandles*>(opaque);
    errno = 0;
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(size), handles.file) !=
        static_cast<std::size_t>(size)) {
      handles.writeError = errno != 0 ? errno : EIO;
      return AVERROR(handles.writeError);
    }
    return size;
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto& handles = *static_cast<THandles*>(opaque);
    if (std::fflush(handles.file) != 0) {
      handles.writeError = errno;
      return AVERROR(errno);
    }
    if ((whence & AVSEEK_SIZE) != 0) {
      struct stat status;
      return fstat(fileno(handles.file), &status) == 0 ? status.st_size : AVERROR(errno);
    }
    if (fseeko(handles.file, offset, whence & ~AVSEEK_FORCE) != 0)
      return AVERROR(errno);
    return ftello(handles.file);
  }
};

TVideoWriter::TVideoWriter(TVideoCodec codec, int width, int height, int framesPerSecond,
                           int threads)
    : handles_(std::make_unique<THandles>()) {
  KeepFfmpegQuiet();
  THandles& h = *handles_;
  h.settings = &SettingsOf(codec);
  const TCodecSettings& settings = *h.settings;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const AVCodec* found = avcodec_find_encoder_by_name(settings.encoder);
  if (!found)
    throw TVideoError(std::string("FFmpeg has no ") + settings.name + " encoder (" +
                      settings.encoder + ")");
  // libx264 refuses odd sides in 4:2:0; it is told in our words.
  if (codec == TVideoCodec::H264 && (width % 2 != 0 || height % 2 != 0))
    throw TVideoError("H.264 takes only even widths and heights, not " + size);
  if (avformat_alloc_output_context2(&h.format, nullptr, settings.container, nullptr) < 0)
    throw TVideoError(std::string("FFmpeg has no ") + settings.container + " container");
  h.encoder = avcodec_alloc_context3(found);
  h.stream = avformat_new_stream(h.format, nullptr);
  h.packet = av_packet_alloc();
  h.colours = av_frame_alloc();
  if (!h.encoder || !h.stream || !h.packet || !h.colours)
    throw std::bad_alloc();

  AVCodecContext& encoder = *h.encoder;
  encoder.width = width;
  encoder.height = height;
  encoder.time_base = {1, framesPerSecond};
  encoder.framerate = {framesPerSecond, 1};
  encoder.pix_fmt = settings.pixels;
  encoder.thread_count = threads;
  AVDictionary* options = nullptr;
  switch (codec) {
    case TVideoCodec::Ffv1:
      if (width >= SlicedSide && height >= SlicedSide) {
        encoder.level = 3;
        encoder.slices = Slices;
      } else {
        encoder.thread_count = 1;
      }
      break;
    case TVideoCodec::Vp9:
      encoder.bit_rate = 0;
      av_dict_set(&options, "crf", "30", 0);
      av_dict_set(&options, "deadline", "good", 0);
      av_dict_set(&options, "cpu-used", "4", 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "lag-in-frames", "16", 0);
      break;
    case TVideoCodec::H264:
      av_dict_set(&options, "preset", "fast", 0);
      av_dict_set(&options, "crf", "20", 0);
      av_dict_set(&options, "rc-lookahead", "20", 0);
      break;
  }
  if (settings.pixels == AV_PIX_FMT_YUV420P) {
    encoder.colorspace = AVCOL_SPC_BT709;
    encoder.color_primaries = AVCOL_PRI_BT709;
    encoder.color_trc = AVCOL_TRC_BT709;
    encoder.color_range = AVCOL_RANGE_MPEG;
  }
  if ((h.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
    encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(h.encoder, found, &options);
  av_dict_free(&options);
  if (opened < 0)
    throw TVideoError(std::string("FFmpeg cannot encode ") + settings.name + " at " + size + ": " +
                      FfmpegErrorText(opened));
  h.Check(avcodec_parameters_from_context(h.stream->codecpar, h.encoder), "describe the stream");
  h.stream->time_base = encoder.time_base;
  h.stream->avg_frame_rate = encoder.framerate;

  h.colours->format = AV_PIX_FMT_BGR0;
  h.colours->width = width;
  h.colours->height = height;
  h.Check(av_frame_get_buffer(h.colours, 0), "hold a frame");
  if (settings.pixels != AV_PIX_FMT_BGR0) {
    h.converted = av_frame_alloc();
    if (!h.converted)
      throw std::bad_alloc();
    h.converted->format = settings.pixels;
    h.converted->width = width;
    h.converted->height = height;
    h.Check(av_frame_get_buffer(h.converted, 0), "hold a frame");
    h.conversion = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, settings.pixels,
                                  SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!h.conversion)
      throw TVideoError(std::string("FFmpeg cannot convert the colours for ") + settings.name);
    sws_setColorspaceDetails(h.conversion, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  }
}

TVideoWriter::~TVideoWriter() = default;

void TVideoWriter::Begin(std::FILE* file) {
  THandles& h = *handles_;
  h.file = file;
  constexpr int BufferBytes = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(BufferBytes));
  if (!buffer)
    throw std::bad_alloc();
  h.format->pb =
      avio_alloc_context(buffer, BufferBytes, 1, &h, nullptr, THandles::Write, THandles::Seek);
  if (!h.format->pb) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  // Written into a pipe, an MP4 cannot go back to its start for its index: it is then cut
  // into fragments, each with its own.
  const bool seekable = lseek(fileno(file), 0, SEEK_CUR) >= 0;
  h.format->pb->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
  AVDictionary* options = nullptr;
  if (!seekable && std::strcmp(h.settings->container, "mp4") == 0)
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov", 0);
  const int written = avformat_write_header(h.format, &options);
  av_dict_free(&options);
  h.Check(written, "write the video's header");
}

void TVideoWriter::WriteFrame(const std::uint8_t* counts) {
  static const auto pixelsOfCounts = PixelsOfCounts();
  THandles& h = *handles_;
  if (h.failed)
    throw std::runtime_error("the video has failed before");
  const int width = h.encoder->width;
  const int height = h.encoder->height;
  h.Check(av_frame_make_writable(h.colours), "hold a frame");
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel =
        h.colours->data[0] + static_cast<std::ptrdiff_t>(y) * h.colours->linesize[0];
    const std::uint8_t* row = counts + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x, pixel += 4)
      std::memcpy(pixel, pixelsOfCounts[std::min<std::size_t>(row[x], MaxIterations)].data(), 4);
  }
  AVFrame* frame = h.colours;
  if (h.conversion) {
    h.Check(av_frame_make_writable(h.converted), "hold a frame");
    sws_scale(h.conversion, h.colours->data, h.colours->linesize, 0, height, h.converted->data,
              h.converted->linesize);
    frame = h.converted;
  }
  frame->pts = h.frames++;
  h.Check(avcodec_send_frame(h.encoder, frame), "encode a frame");
  Send(false);
}

// Writes the packets the encoder has ready; at the end, all it still holds.
void TVideoWriter::Send(bool last) {
  THandles& h = *handles_;
  for (;;) {
    const int received = avcodec_receive_packet(h.encoder, h.packet);
    if (received == AVERROR(EAGAIN) && !last)
      return;
    if (received == AVERROR_EOF)
      return;
    h.Check(received, "encode a frame");
    av_packet_rescale_ts(h.packet, h.encoder->time_base, h.stream->time_base);
    h.packet->stream_index = h.stream->index;
    h.Check(av_interleaved_write_frame(h.format, h.packet), "write a frame");
  }
}

void TVideoWriter::Finish() {
  THandles& h = *handles_;
  if (h.failed)
    throw std::runtime_error("the video has failed before");
  h.Check(avcodec_send_frame(h.encoder, nullptr), "end the video");
  Send(true);
  h.Check(av_write_trailer(h.format), "end the video");
  avio_flush(h.format->pb);
  h.Check(h.format->pb->error, "write the video");
}

std::uint64_t TVideoWriter::Memory(TVideoCodec codec, int width, int height) {
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const TCodecSettings& settings = SettingsOf(codec);
  const std::uint64_t converted = settings.pixels == AV_PIX_FMT_BGR0 ? 0 : 3 * pixels / 2;
  return 4 * pixels + converted + static_cast<std::uint64_t>(settings.bytesAPixel) * pixels;
}

}  // namespace quendrel
