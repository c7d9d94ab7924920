#include "VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "picturefile/FfmpegLog.h"
#include "renderer/BandColor.h"
#include "renderer/EscapeCount.h"
#include "renderer/SweepThreads.h"
#include "renderer/WorkerThreads.h"

namespace quendrel {

namespace {

// How each codec is encoded. VP9 and H.264 are set for pictures of hard edges and fine
// detail, at a quality where the bands' edges stay clean; both hold a bounded number of frames
// back for their rate control, whatever the length of the video. What each encoder holds
// grows with the size of the frame and the number of its threads, measured as peak resident
// memory at 1920 × 1080 on 1, 8 and 32 threads and rounded up: FFV1 keeps a zeroed packet for
// the largest frame it could write, some 157 bytes a pixel, whatever its threads; VP9 and H.264
// keep the frames of their look-ahead and a few more on each thread, H.264 twice as many bytes
// in 4:4:4. VP9 also keeps here the frames it was sent until its first packet.
struct TCodecSettings {
  const char* name;        // as a message names it
  const char* encoder;     // as FFmpeg names it
  const char* container;   // as FFmpeg names it
  int bytesAPixel;         // what the encoder holds whatever its threads
  int bytesAPixelAThread;  // and on each of them
};

const TCodecSettings& SettingsOf(TVideoCodec codec) {
  static const TCodecSettings settings[] = {
      {"FFV1", "ffv1", "matroska", 176, 0},
      {"VP9", "libvpx-vp9", "webm", 128, 6},
      {"H.264", "libx264", "mp4", 120, 11},
  };
  return settings[static_cast<int>(codec)];
}

// FFV1 holds the colours as they are, in RGB; VP9 and H.264 in 4:2:0 as players expect, except
// H.264 at an odd side, which it codes in 4:2:0 only in whole blocks of chroma: there in 4:4:4,
// so that it decodes to the size asked (a cropping rectangle cuts 4:2:0 by two pixels at once).
AVPixelFormat PixelsOf(TVideoCodec codec, int width, int height) {
  if (codec == TVideoCodec::Ffv1)
    return AV_PIX_FMT_BGR0;
  if (codec == TVideoCodec::H264 && (width % 2 != 0 || height % 2 != 0))
    return AV_PIX_FMT_YUV444P;
  return AV_PIX_FMT_YUV420P;
}

TColor ColorOfCount(int count) {
  return count == 0 ? clBtnFace : BandColor(count);
}

// The colours of counts 0 to 100 as the bytes of a BGR0 pixel.
std::array<std::array<std::uint8_t, 4>, MaxIterations + 1> PixelsOfCounts() {
  std::array<std::array<std::uint8_t, 4>, MaxIterations + 1> pixels{};
  for (int count = 0; count <= MaxIterations; ++count) {
    const TColor color = ColorOfCount(count);
    pixels[static_cast<std::size_t>(count)] = {BlueOf(color), GreenOf(color), RedOf(color), 0};
  }
  return pixels;
}

// The colours of counts 0 to 100 in BT.709's limited range: the luma of each as a byte, the
// two chroma components in units of a quarter, so that the sum of a 2 × 2 block's four is
// its mean in bytes times 4, rounded once at the end.
struct TYuvOfCounts {
  std::array<std::uint8_t, MaxIterations + 1> luma;
  std::array<std::int32_t, MaxIterations + 1> blue;  // Cb × 4
  std::array<std::int32_t, MaxIterations + 1> red;   // Cr × 4
};

TYuvOfCounts YuvOfCounts() {
  constexpr double Kr = 0.2126, Kb = 0.0722, Kg = 1 - Kr - Kb;
  TYuvOfCounts yuv{};
  for (int count = 0; count <= MaxIterations; ++count) {
    const TColor color = ColorOfCount(count);
    const double r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    const double y = Kr * r + Kg * g + Kb * b;
    const auto k = static_cast<std::size_t>(count);
    yuv.luma[k] = static_cast<std::uint8_t>(std::lround(16 + 219 * y / 255));
    yuv.blue[k] =
        static_cast<std::int32_t>(std::lround(4 * (128 + 224 * (b - y) / (2 * (1 - Kb)) / 255)));
    yuv.red[k] =
        static_cast<std::int32_t>(std::lround(4 * (128 + 224 * (r - y) / (2 * (1 - Kr)) / 255)));
  }
  return yuv;
}

// A frame is converted in bands of this many rows, one task each, on the threads the drawing
// leaves free; even, so that a band holds whole rows of chroma.
constexpr int ConvertedRows = 16;

// FFV1 shares a frame out among threads in slices, which it needs a few pixels of each side
// for; a smaller picture is encoded on one thread, with none.
constexpr int SlicedSide = 64;
constexpr int Slices = 24;

// The speed settings of the lossy codecs, as fast as the drawing (see docs/performance.md).
constexpr const char* Vp9Deadline = "realtime";
constexpr const char* Vp9Speed = "8";
constexpr const char* H264Preset = "veryfast";
constexpr const char* Vp9Lag = "16";

// libvpx starts its threads only when it encodes its first frame, after the frames it looks
// ahead at; where they cannot be had then, the encoder is opened again on fewer and given those
// frames again, which are kept until its first packet.
bool StartsThreadsLate(TVideoCodec codec) {
  return codec == TVideoCodec::Vp9;
}

}  // namespace

const char* VideoCodecName(TVideoCodec codec) {
  return SettingsOf(codec).name;
}

namespace {

// An encoder of the codec at the size, set as TCodecSettings says, on the threads given, opened;
// nullptr and the error where FFmpeg cannot open it.
struct TOpenedEncoder {
  AVCodecContext* context = nullptr;
  int error = 0;
};

TOpenedEncoder OpenEncoder(const AVCodec& found, TVideoCodec codec, int width, int height,
                           int framesPerSecond, int threads, bool globalHeader) {
  AVCodecContext* context = avcodec_alloc_context3(&found);
  if (!context)
    throw std::bad_alloc();
  AVCodecContext& encoder = *context;
  encoder.width = width;
  encoder.height = height;
  encoder.time_base = {1, framesPerSecond};
  encoder.framerate = {framesPerSecond, 1};
  encoder.pix_fmt = PixelsOf(codec, width, height);
  encoder.thread_count = threads;
  encoder.flags |= AV_CODEC_FLAG_BITEXACT;
  AVDictionary* options = nullptr;
  switch (codec) {
    case TVideoCodec::Ffv1:
      // The slices, not the threads, make the bitstream: it is the same on any number of them.
      encoder.thread_type = FF_THREAD_SLICE;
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
      av_dict_set(&options, "deadline", Vp9Deadline, 0);
      av_dict_set(&options, "cpu-used", Vp9Speed, 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "tile-columns", "6", 0);
      av_dict_set(&options, "lag-in-frames", Vp9Lag, 0);
      break;
    case TVideoCodec::H264:
      av_dict_set(&options, "preset", H264Preset, 0);
      av_dict_set(&options, "crf", "20", 0);
      av_dict_set(&options, "rc-lookahead", "20", 0);
      break;
  }
  if (encoder.pix_fmt != AV_PIX_FMT_BGR0) {
    encoder.colorspace = AVCOL_SPC_BT709;
    encoder.color_primaries = AVCOL_PRI_BT709;
    encoder.color_trc = AVCOL_TRC_BT709;
    encoder.color_range = AVCOL_RANGE_MPEG;
  }
  if (globalHeader)
    encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(context, &found, &options);
  av_dict_free(&options);
  if (opened < 0) {
    avcodec_free_context(&context);
    return {nullptr, opened};
  }
  return {context, 0};
}

// libvpx opens an encoder at a size it cannot encode, a side beyond its frame buffers' limit,
// and refuses the size only at the first frame it encodes, after the frames it looks ahead at.
bool RefusesSizeLate(TVideoCodec codec) {
  return codec == TVideoCodec::Vp9;
}

// Encodes one black frame of the size on an encoder of one thread, so that a size the codec
// refuses only when it encodes is known before anything is drawn; its error, or 0.
int ErrorOfAFirstFrame(const AVCodec& found, TVideoCodec codec, int width, int height,
                       int framesPerSecond, bool globalHeader) {
  TOpenedEncoder trial = OpenEncoder(found, codec, width, height, framesPerSecond, 1, globalHeader);
  if (!trial.context)
    return trial.error;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  int result = frame && packet ? 0 : AVERROR(ENOMEM);
  if (result >= 0) {
    frame->format = trial.context->pix_fmt;
    frame->width = width;
    frame->height = height;
    result = av_frame_get_buffer(frame, 0);
  }
  if (result >= 0) {
    std::ptrdiff_t linesizes[4] = {};
    for (int plane = 0; plane < 4; ++plane)
      linesizes[plane] = frame->linesize[plane];
    result = av_image_fill_black(frame->data, linesizes, trial.context->pix_fmt,
                                 trial.context->color_range, width, height);
  }
  if (result >= 0)
    result = avcodec_send_frame(trial.context, frame);
  if (result >= 0)
    result = avcodec_send_frame(trial.context, nullptr);
  while (result >= 0)
    result = avcodec_receive_packet(trial.context, packet);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&trial.context);
  return result == AVERROR_EOF ? 0 : result;
}

}  // namespace

struct TVideoWriter::THandles {
  const TCodecSettings* settings = nullptr;
  int threads = 1;  // converting a frame
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;  // in the encoder's format
  AVPacket* packet = nullptr;
  std::FILE* file = nullptr;
  int writeError = 0;  // the errno of a failed write
  std::int64_t frames = 0;
  bool failed = false;
  // What the encoder is reopened with.
  TVideoCodec codec = TVideoCodec::Ffv1;
  const AVCodec* found = nullptr;
  int framesPerSecond = 0;
  bool globalHeader = false;
  int encoderThreads = 1;
  bool answered = false;       // the encoder has given a packet
  std::vector<AVFrame*> sent;  // until then, where it starts its threads late

  ~THandles() {
    if (format && format->pb) {
      av_freep(&format->pb->buffer);
      avio_context_free(&format->pb);
    }
    avformat_free_context(format);
    avcodec_free_context(&encoder);
    av_frame_free(&frame);
    av_packet_free(&packet);
    ForgetSent();
  }

  void ForgetSent() {
    for (AVFrame*& kept : sent)
      av_frame_free(&kept);
    sent.clear();
  }

  // Where the encoder fails before its first packet, as libvpx does where its threads cannot
  // be had, it is opened again on half as many threads, down to none beside the calling one,
  // and given the frames sent so far again; error is raised where that fails too.
  void Reopen(int error) {
    for (;;) {
      if (encoderThreads <= 1 || answered)
        Check(error, "encode a frame");
      FfmpegErrorText(error);
      encoderThreads /= 2;
      avcodec_free_context(&encoder);
      const TOpenedEncoder opened = OpenEncoder(*found, codec, frame->width, frame->height,
                                                framesPerSecond, encoderThreads, globalHeader);
      error = opened.error;
      encoder = opened.context;
      for (AVFrame* kept : sent)
        if (error >= 0)
          error = Encode(kept);
      if (error >= 0)
        return;
    }
  }

  // Sends the frame, or the end where it is null, and writes the packets the encoder has ready,
  // at the end all it holds; the encoder's failure is returned, a failed write raised.
  int Encode(const AVFrame* sending) {
    int result = avcodec_send_frame(encoder, sending);
    while (result >= 0) {
      result = avcodec_receive_packet(encoder, packet);
      if (result == AVERROR(EAGAIN) && sending)
        return 0;
      if (result == AVERROR_EOF)
        return 0;
      if (result < 0)
        break;
      answered = true;
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      Check(av_interleaved_write_frame(format, packet), "write a frame");
    }
    return result;
  }

  // Encodes the frame, or the end; where the encoder fails before its first packet, as it
  // does where its threads cannot be had, it is opened again on fewer.
  void EncodeAgainOnFewerThreads(const AVFrame* sending) {
    const bool keep = StartsThreadsLate(codec) && !answered && encoderThreads > 1;
    if (keep && sending) {
      AVFrame* kept = av_frame_clone(sending);
      if (!kept)
        throw std::bad_alloc();
      sent.push_back(kept);
    }
    int error = Encode(sending);
    while (error < 0 && keep) {
      Reopen(error);
      error = sending ? 0 : Encode(nullptr);
    }
    Check(error, sending ? "encode a frame" : "end the video");
    if (answered)
      ForgetSent();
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
  if (avformat_alloc_output_context2(&h.format, nullptr, settings.container, nullptr) < 0)
    throw TVideoError(std::string("FFmpeg has no ") + settings.container + " container");
  // The same frames make the same file: no random identifier, no version of the libraries.
  h.format->flags |= AVFMT_FLAG_BITEXACT;
  h.stream = avformat_new_stream(h.format, nullptr);
  h.packet = av_packet_alloc();
  h.frame = av_frame_alloc();
  if (!h.stream || !h.packet || !h.frame)
    throw std::bad_alloc();

  h.codec = codec;
  h.found = found;
  h.framesPerSecond = framesPerSecond;
  h.globalHeader = (h.format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  if (RefusesSizeLate(codec)) {
    if (const int error =
            ErrorOfAFirstFrame(*found, codec, width, height, framesPerSecond, h.globalHeader);
        error < 0)
      throw TVideoError(std::string("FFmpeg cannot encode ") + settings.name + " at " + size +
                        ": " + FfmpegErrorText(error));
  }
  // Threads that the process cannot have make an encoder fail to open: it is opened again on
  // half as many, down to none beside the calling thread, where only a failure of its own
  // remains.
  for (h.encoderThreads = std::max(threads, 1);; h.encoderThreads /= 2) {
    const TOpenedEncoder opened = OpenEncoder(*found, codec, width, height, framesPerSecond,
                                              h.encoderThreads, h.globalHeader);
    if (opened.context) {
      h.encoder = opened.context;
      break;
    }
    const std::string reason = FfmpegErrorText(opened.error);
    if (h.encoderThreads <= 1)
      throw TVideoError(std::string("FFmpeg cannot encode ") + settings.name + " at " + size +
                        ": " + reason);
  }
  AVCodecContext& encoder = *h.encoder;
  h.Check(avcodec_parameters_from_context(h.stream->codecpar, h.encoder), "describe the stream");
  h.stream->time_base = encoder.time_base;
  h.stream->avg_frame_rate = encoder.framerate;

  h.threads = std::max(threads, 1);
  h.frame->format = encoder.pix_fmt;
  h.frame->width = width;
  h.frame->height = height;
  h.Check(av_frame_get_buffer(h.frame, 0), "hold a frame");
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

namespace {

// Rows first to first + rows of the frame in BGR0.
void ConvertToBgr0(const std::uint8_t* counts, AVFrame& frame, int first, int rows) {
  static const auto pixelsOfCounts = PixelsOfCounts();
  for (int y = first; y < first + rows; ++y) {
    std::uint8_t* pixel = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
    const std::uint8_t* row = counts + static_cast<std::ptrdiff_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x, pixel += 4)
      std::memcpy(pixel, pixelsOfCounts[std::min<std::size_t>(row[x], MaxIterations)].data(), 4);
  }
}

// Rows first to first + rows of the frame in 4:4:4, or in 4:2:0 (first even), where each 2 × 2
// block's chroma is the mean of its four pixels'; a block over the edge of an odd side repeats
// the edge.
void ConvertToYuv(const std::uint8_t* counts, AVFrame& frame, int first, int rows) {
  static const TYuvOfCounts yuv = YuvOfCounts();
  const int width = frame.width;
  const int height = frame.height;
  const auto countAt = [&](int x, int y) {
    return std::min<std::size_t>(
        counts[static_cast<std::ptrdiff_t>(std::min(y, height - 1)) * width +
               std::min(x, width - 1)],
        MaxIterations);
  };
  for (int y = first; y < first + rows; ++y) {
    std::uint8_t* luma = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
    for (int x = 0; x < width; ++x)
      luma[x] = yuv.luma[countAt(x, y)];
  }
  const int step = frame.format == AV_PIX_FMT_YUV420P ? 2 : 1;
  for (int y = first; y < first + rows; y += step) {
    const std::ptrdiff_t offset = y / step;
    std::uint8_t* blue = frame.data[1] + offset * frame.linesize[1];
    std::uint8_t* red = frame.data[2] + offset * frame.linesize[2];
    for (int x = 0; x < (width + step - 1) / step; ++x) {
      std::int32_t sumBlue = 0, sumRed = 0;
      for (int corner = 0; corner < 4; ++corner) {
        const std::size_t count =
            countAt(step * x + (step - 1) * (corner & 1), y + (step - 1) * (corner >> 1));
        sumBlue += yuv.blue[count];
        sumRed += yuv.red[count];
      }
      blue[x] = static_cast<std::uint8_t>((sumBlue + 8) / 16);
      red[x] = static_cast<std::uint8_t>((sumRed + 8) / 16);
    }
  }
}

}  // namespace

void TVideoWriter::WriteFrame(const std::uint8_t* counts) {
  THandles& h = *handles_;
  if (h.failed)
    throw std::runtime_error("the video has failed before");
  AVFrame& frame = *h.frame;
  h.Check(av_frame_make_writable(&frame), "hold a frame");
  const int bands = (frame.height + ConvertedRows - 1) / ConvertedRows;
  TTaskGroup group(h.threads);
  RunForEachIndex(group, bands, [&](std::int64_t band) {
    const int first = static_cast<int>(band) * ConvertedRows;
    const int rows = std::min(ConvertedRows, frame.height - first);
    if (frame.format == AV_PIX_FMT_BGR0)
      ConvertToBgr0(counts, frame, first, rows);
    else
      ConvertToYuv(counts, frame, first, rows);
  });
  group.Wait();
  frame.pts = h.frames++;
  h.EncodeAgainOnFewerThreads(&frame);
}

void TVideoWriter::Finish() {
  THandles& h = *handles_;
  if (h.failed)
    throw std::runtime_error("the video has failed before");
  h.EncodeAgainOnFewerThreads(nullptr);
  h.Check(av_write_trailer(h.format), "end the video");
  avio_flush(h.format->pb);
  h.Check(h.format->pb->error, "write the video");
}

std::uint64_t TVideoWriter::Memory(TVideoCodec codec, int width, int height, int threads) {
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const TCodecSettings& settings = SettingsOf(codec);
  const AVPixelFormat format = PixelsOf(codec, width, height);
  const std::uint64_t frame = format == AV_PIX_FMT_BGR0      ? 4 * pixels
                              : format == AV_PIX_FMT_YUV444P ? 3 * pixels
                                                             : 3 * pixels / 2;
  const auto encoderThreads = static_cast<std::uint64_t>(std::clamp(threads, 1, MostSweepThreads));
  // libvpx and libx264 use no more than 64 and 128 threads.
  const std::uint64_t codingThreads = std::min<std::uint64_t>(encoderThreads, 128);
  const std::uint64_t encoder =
      (static_cast<std::uint64_t>(settings.bytesAPixel) +
       static_cast<std::uint64_t>(settings.bytesAPixelAThread) * codingThreads) *
      pixels * (format == AV_PIX_FMT_YUV444P ? 2 : 1);
  return frame + encoder + (encoderThreads - 1) * WorkerThreadMemory();
}

}  // namespace quendrel
