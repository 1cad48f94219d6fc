// Reads what reached the sound device (raw 32-bit float stereo, as run.sh
// has ALSA write it) and measures it.
//
//   measure bursts RAW RATE            the sounds in it, apart by silence:
//                                      start, length and level of each
//   measure match RAW RATE WAV SECONDS the output is WAV (16-bit stereo PCM
//                                      at RATE), looped where it wraps, for
//                                      at least SECONDS
//   measure unpad RAW OUT              RAW without the runs of exact silence
//                                      (5 ms and more) inside it: an
//                                      unclocked device underruns, and Wine
//                                      fills each underrun with a period of
//                                      zeros that is no part of the track
//
// Exit status 0 when what was asked for holds; bursts prints "diff X dB"
// between the first two, and "diffN X dB" between the first and the Nth.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<float>;  // interleaved stereo

bool ReadRaw(const char* path, Frames* out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  float buf[8192];
  size_t n = 0;
  while ((n = std::fread(buf, sizeof(float), 8192, f)) > 0) out->insert(out->end(), buf, buf + n);
  std::fclose(f);
  if (out->size() % 2) out->pop_back();
  return true;
}

// The samples of a 16-bit stereo PCM WAV file, as floats.
bool ReadWav(const char* path, Frames* out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  for (size_t p = 12; p + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[p + 4], 4);
    if (std::memcmp(&bytes[p], "data", 4) == 0) {
      const size_t end = std::min(bytes.size(), p + 8 + size);
      for (size_t i = p + 8; i + 1 < end; i += 2) {
        std::int16_t v = 0;
        std::memcpy(&v, &bytes[i], 2);
        out->push_back(v / 32768.0f);
      }
      if (out->size() % 2) out->pop_back();
      return !out->empty();
    }
    p += 8 + size + (size & 1);
  }
  return false;
}

long Frames_(const Frames& s) { return static_cast<long>(s.size() / 2); }

bool Loud(const Frames& s, long i) {
  return std::fabs(s[2 * static_cast<size_t>(i)]) > 1e-4f ||
         std::fabs(s[2 * static_cast<size_t>(i) + 1]) > 1e-4f;
}

int Bursts(const Frames& s, int rate) {
  const long gap = rate / 5;  // 200 ms of silence parts two sounds
  struct Burst {
    long start, end;
    double rmsDb;
  };
  std::vector<Burst> found;
  long i = 0;
  const long n = Frames_(s);
  while (i < n) {
    while (i < n && !Loud(s, i)) ++i;
    if (i >= n) break;
    const long start = i;
    long last = i;
    while (i < n && i - last < gap) {
      if (Loud(s, i)) last = i;
      ++i;
    }
    double sum = 0;
    for (long k = start; k <= last; ++k) {
      const double l = s[2 * static_cast<size_t>(k)], r = s[2 * static_cast<size_t>(k) + 1];
      sum += l * l + r * r;
    }
    const double rms = std::sqrt(sum / (2.0 * static_cast<double>(last - start + 1)));
    found.push_back({start, last + 1, 20 * std::log10(std::max(rms, 1e-12))});
  }
  for (const Burst& b : found)
    std::printf("burst at %.3f s, %.3f s long, %.2f dBFS\n", static_cast<double>(b.start) / rate,
                static_cast<double>(b.end - b.start) / rate, b.rmsDb);
  if (found.size() < 2) {
    std::printf("FAIL %zu sound(s) in the output, not two\n", found.size());
    return 1;
  }
  std::printf("diff %.2f dB\n", found[1].rmsDb - found[0].rmsDb);
  for (size_t k = 2; k < found.size(); ++k)
    std::printf("diff%zu %.2f dB\n", k, found[k].rmsDb - found[0].rmsDb);
  return 0;
}

// Normalised correlation of out[a, a+len) with ref taken from `lag` on,
// cyclically.
double Correlation(const Frames& out, long a, long len, const Frames& ref, long lag) {
  const long refN = Frames_(ref);
  double xy = 0, xx = 0, yy = 0;
  for (long i = 0; i < len; ++i) {
    const long j = ((lag + i) % refN + refN) % refN;
    for (int c = 0; c < 2; ++c) {
      const double x = out[2 * static_cast<size_t>(a + i) + c];
      const double y = ref[2 * static_cast<size_t>(j) + c];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

int Unpad(const Frames& s, const char* outPath) {
  const long n = Frames_(s);
  long first = 0;
  while (first < n && !Loud(s, first)) ++first;
  auto zero = [&](long i) {
    return s[2 * static_cast<size_t>(i)] == 0.0f && s[2 * static_cast<size_t>(i) + 1] == 0.0f;
  };
  Frames kept(s.begin(), s.begin() + 2 * first);
  int runs = 0;
  long dropped = 0;
  for (long i = first; i < n;) {
    long j = i;
    while (j < n && zero(j)) ++j;
    if (j > i && j < n && j - i >= 240) {  // inside the sound, not its end
      ++runs;
      dropped += j - i;
      i = j;
      continue;
    }
    const long end = std::max(j, i + 1);
    kept.insert(kept.end(), s.begin() + 2 * i, s.begin() + 2 * end);
    i = end;
  }
  std::FILE* f = std::fopen(outPath, "wb");
  if (!f) return 1;
  std::fwrite(kept.data(), sizeof(float), kept.size(), f);
  std::fclose(f);
  std::printf("underruns of the device: %d, %ld frames of zeros left out\n", runs, dropped);
  return 0;
}

int Match(const Frames& out, int rate, const Frames& ref, double seconds) {
  const long n = Frames_(out);
  long first = 0;
  while (first < n && !Loud(out, first)) ++first;
  long last = n - 1;
  while (last > first && !Loud(out, last)) --last;
  long refFirst = 0;
  while (refFirst < Frames_(ref) && !Loud(ref, refFirst)) ++refFirst;
  if (first >= n || refFirst >= Frames_(ref)) {
    std::printf("FAIL nothing reached the output\n");
    return 1;
  }
  // The track's first sound lines up with the output's, give or take what
  // the resampling smears.
  const long probe = std::min<long>(rate / 2, last - first);
  long best = refFirst;
  double bestC = -2;
  for (long d = -64; d <= 64; ++d) {
    const double c = Correlation(out, first, probe, ref, refFirst + d);
    if (c > bestC) bestC = c, best = refFirst + d;
  }
  // The last few milliseconds are where the stop cut in.
  const long len = std::max<long>(0, last - first - rate / 50);
  const double whole = Correlation(out, first, len, ref, best);
  // And second by second, so that a dropped or repeated piece shows.
  double worst = 1;
  std::string seconds_;
  for (long a = 0; a + rate <= len; a += rate) {
    const double c = Correlation(out, first + a, rate, ref, best + a);
    worst = std::min(worst, c);
    char buf[16];
    std::snprintf(buf, sizeof buf, " %.3f", c);
    seconds_ += buf;
  }
  const double got = static_cast<double>(len) / rate;
  std::printf(
      "matched %.2f s of output (%.2f passes of the track), correlation %.4f, worst second %.4f\n",
      got, static_cast<double>(len) / static_cast<double>(Frames_(ref)), whole, worst);
  if (got < seconds) {
    std::printf("FAIL only %.2f s of the track reached the output, not %.2f\n", got, seconds);
    return 1;
  }
  if (worst < 0.95) {
    std::printf("FAIL the output is not the track; second by second:%s\n", seconds_.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: measure bursts RAW RATE | match RAW RATE WAV SECONDS | unpad RAW OUT\n");
    return 2;
  }
  Frames out;
  if (!ReadRaw(argv[2], &out)) {
    std::printf("FAIL cannot read %s\n", argv[2]);
    return 1;
  }
  const int rate = std::atoi(argv[3]);
  const std::string what = argv[1];
  if (what == "bursts") return Bursts(out, rate);
  if (what == "unpad") return Unpad(out, argv[3]);
  if (what == "match" && argc == 6) {
    Frames ref;
    if (!ReadWav(argv[4], &ref)) {
      std::printf("FAIL cannot read %s\n", argv[4]);
      return 1;
    }
    return Match(out, rate, ref, std::atof(argv[5]));
  }
  std::fprintf(stderr, "measure: unknown command\n");
  return 2;
}
