#include "platform/SharpScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace poplab::platform {

namespace {
// p and q mixed, q by w/256, each channel on its own.
inline std::uint32_t blend(std::uint32_t p, std::uint32_t q, int w) {
  if (w == 0) return p;
  const auto keep = static_cast<std::uint32_t>(256 - w), take = static_cast<std::uint32_t>(w);
  const std::uint32_t rb = ((p & 0xFF00FF) * keep + (q & 0xFF00FF) * take) >> 8;
  const std::uint32_t g = ((p & 0x00FF00) * keep + (q & 0x00FF00) * take) >> 8;
  // The top byte (0, or an opaque alpha) is the same in every colour: kept as it is.
  return (rb & 0xFF00FF) | (g & 0x00FF00) | (p & 0xFF000000);
}

// 0x00RRGGBB as the bytes R, G, B, 255 in memory.
inline std::uint32_t rgbaBytes(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0x00FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
}

// Two whole rows mixed. Natively byte by byte: the same sums as blend(), in a loop the compiler
// turns into vector instructions. WebAssembly here has no vector instructions: there a pixel at a
// time, and most pixels of a blended row are the same in both rows.
void blendRows(std::uint32_t* __restrict out, const std::uint32_t* __restrict a,
               const std::uint32_t* __restrict b, std::size_t pixels, int w) {
#if defined(__wasm__) && !defined(__wasm_simd128__)
  for (std::size_t i = 0; i < pixels; ++i) out[i] = a[i] == b[i] ? a[i] : blend(a[i], b[i], w);
#else
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const auto* p = reinterpret_cast<const std::uint8_t*>(a);
  const auto* q = reinterpret_cast<const std::uint8_t*>(b);
  const auto keep = static_cast<std::uint16_t>(256 - w), take = static_cast<std::uint16_t>(w);
  for (std::size_t i = 0; i < pixels * 4; ++i)
    o[i] = static_cast<std::uint8_t>((p[i] * keep + q[i] * take) >> 8);
#endif
}

// Whether the `size` bytes at p and q are the same.
bool sameBytes(const std::uint8_t* p, const std::uint8_t* q, std::size_t size) {
  // Eight bytes at a time: in WebAssembly a library comparison goes a byte at a time.
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, q + i, 8);
    if (a != b) return false;
  }
  for (; i < size; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::axis(int targetSize, int sourceSize) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(targetSize, 0)));
  const int repeat = std::max(1, (targetSize + sourceSize - 1) / sourceSize);
  const double step = static_cast<double>(sourceSize) * repeat / targetSize;
  for (int d = 0; d < targetSize; ++d) {
    const double p = (d + 0.5) * step - 0.5;  // position in the repeated image
    const int i = static_cast<int>(std::floor(p));
    const double f = p - i;
    Tap& t = taps[static_cast<std::size_t>(d)];
    t.a = std::clamp(i < 0 ? 0 : i / repeat, 0, sourceSize - 1);
    t.b = std::clamp((i + 1) / repeat, 0, sourceSize - 1);
    t.weight = t.a == t.b ? 0 : static_cast<int>(std::lround(f * 256));
    if (t.weight == 0) t.b = t.a;
    if (t.weight == 256) {
      t.a = t.b;
      t.weight = 0;
    }
  }
  return taps;
}

void SharpScaler::configure(int targetWidth, int targetHeight, int sourceHeight) {
  if (targetWidth != this->targetWidth() || targetHeight != this->targetHeight()) lastValid_ = false;
  columns_ = axis(targetWidth, host::Framebuffer::kWidth);
  rows_ = axis(targetHeight, sourceHeight);
  rowsChanged_ = true;
  firstShowing_.assign(static_cast<std::size_t>(std::max(sourceHeight, 0)), 0);
  endShowing_.assign(firstShowing_.size(), 0);
  for (int y = static_cast<int>(rows_.size()) - 1; y >= 0; --y) {
    const Tap& r = rows_[static_cast<std::size_t>(y)];
    for (const int source : {r.a, r.b}) {
      const auto i = static_cast<std::size_t>(source);
      firstShowing_[i] = y;
      if (endShowing_[i] == 0) endShowing_[i] = y + 1;
    }
  }
  cachedRow_[0] = cachedRow_[1] = -1;
  // The column weights repeat in a short pattern: one small table of mixed colours per weight.
  columnA_.resize(columns_.size());
  columnB_.resize(columns_.size());
  columnBlend_.resize(columns_.size());
  blendWeights_.assign(1, 0);
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    const Tap& c = columns_[x];
    columnA_[x] = static_cast<std::uint16_t>(c.a);
    columnB_[x] = static_cast<std::uint16_t>(c.b);
    std::size_t table = 0;
    if (c.weight != 0) {
      table = static_cast<std::size_t>(std::find(blendWeights_.begin(), blendWeights_.end(), c.weight) -
                                       blendWeights_.begin());
      if (table == blendWeights_.size()) blendWeights_.push_back(c.weight);
    }
    columnBlend_[x] = static_cast<std::uint8_t>(table);
  }
  tableBackground_ = -1;
}

void SharpScaler::setRgbaBytes(bool rgba) {
  if (rgba == rgbaBytes_) return;
  rgbaBytes_ = rgba;
  tableBackground_ = -1;
  lastValid_ = false;
}

void SharpScaler::preparePalette(std::uint8_t background) {
  if (tableBackground_ == background) return;
  tableBackground_ = background;
  palette_ = host::kEgaPalette;
  palette_[0] = host::kEgaPalette[background & 15];
  if (rgbaBytes_)
    for (std::uint32_t& c : palette_) c = rgbaBytes(c);
  blendTables_.assign(blendWeights_.size() * 256, 0);
  for (std::size_t t = 1; t < blendWeights_.size(); ++t)
    for (int i = 0; i < 256; ++i)
      blendTables_[t * 256 + static_cast<std::size_t>(i)] =
          blend(palette_[static_cast<std::size_t>(i >> 4)], palette_[static_cast<std::size_t>(i & 15)],
                blendWeights_[t]);
}

const std::uint32_t* SharpScaler::scaledRow(const host::Framebuffer& fb, int y, int from, int to) {
  const std::uint8_t* source = &fb.pixels[static_cast<std::size_t>(y) * host::Framebuffer::kWidth];
  for (int slot = 0; slot < 2; ++slot)
    if (cachedRow_[slot] == y && cachedFrom_[slot] <= from && to <= cachedTo_[slot]) {
      lastSlot_ = slot;
      return rowCache_[slot].data();
    }
  // A row that shows the same pixels as one scaled already (most rows of a screen show only its
  // background) is that row scaled: scaling it again costs many times the comparison.
  for (int slot = 0; slot < 2; ++slot)
    if (cachedRow_[slot] >= 0 && cachedFrom_[slot] <= from && to <= cachedTo_[slot] &&
        sameBytes(source, &fb.pixels[static_cast<std::size_t>(cachedRow_[slot]) * host::Framebuffer::kWidth],
                  host::Framebuffer::kWidth)) {
      lastSlot_ = slot;
      return rowCache_[slot].data();
    }
  // The row returned last stays: a blend asks for its second row while holding the first, and
  // consecutive target rows blend the same two source rows.
  const int slot = lastSlot_ == 0 ? 1 : 0;
  lastSlot_ = slot;
  auto& row = rowCache_[slot];
  row.resize(columns_.size());
  const std::uint32_t* tables = blendTables_.data();
  for (auto x = static_cast<std::size_t>(from); x < static_cast<std::size_t>(to); ++x) {
    const unsigned a = source[columnA_[x]] & 15u;
    const unsigned table = columnBlend_[x];
    row[x] = table == 0 ? palette_[a] : tables[table * 256 + (a << 4 | (source[columnB_[x]] & 15u))];
  }
  cachedRow_[slot] = y;
  cachedFrom_[slot] = from;
  cachedTo_[slot] = to;
  return row.data();
}

void SharpScaler::render(const host::Framebuffer& fb, std::uint32_t* target, int pitch, int from, int to) {
  // The framebuffer may have changed since the last call: scale its rows afresh.
  cachedRow_[0] = cachedRow_[1] = -1;
  lastSlot_ = -1;
  preparePalette(fb.background);
  const std::size_t width = columns_.size();
  const int w = targetWidth();
  for (int y = from; y < to; ++y) {
    const Tap& r = rows_[static_cast<std::size_t>(y)];
    std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch;
    const std::uint32_t* a = scaledRow(fb, r.a, 0, w);
    const std::uint32_t* b = r.weight == 0 ? a : scaledRow(fb, r.b, 0, w);
    // A blend of a row with itself is that row.
    if (a == b)
      std::memcpy(out, a, width * sizeof *out);
    else
      blendRows(out, a, b, width, r.weight);
  }
}

}  // namespace poplab::platform

namespace poplab::platform {

void SharpScaler::drawnElsewhere(const host::Framebuffer& fb) {
  lastValid_ = true;
  lastBackground_ = fb.background;
  keepRows();
  notInTarget_.assign(rows_.size(), 1);
  lastPixels_.assign(fb.pixels.begin(),
                     fb.pixels.begin() + static_cast<std::ptrdiff_t>(fb.height) * host::Framebuffer::kWidth);
  lastFramebuffer_ = &fb;
  lastStamp_ = fb.stamp;
}

void SharpScaler::keepRows() {
  if (!rowsChanged_) return;
  lastRows_ = rows_;
  rowsChanged_ = false;
}

const SharpScaler::Change& SharpScaler::changeOf(int y) {
  Change& c = changes_[static_cast<std::size_t>(y)];
  if (c.left >= 0) return c;
  c.left = c.right = 0;
  if (nowStamps_ && nowStamps_[y] <= lastStamp_) return c;
  const std::size_t at = static_cast<std::size_t>(y) * host::Framebuffer::kWidth;
  const std::uint8_t* now = nowPixels_ + at;
  const std::uint8_t* old = lastPixels_.data() + at;
  if (sameBytes(now, old, host::Framebuffer::kWidth)) return c;
  // The rows differ: both ends are found, eight bytes at a time up to the word that differs.
  int left = 0, right = host::Framebuffer::kWidth;
  while (sameBytes(now + left, old + left, 8)) left += 8;
  while (now[left] == old[left]) ++left;
  while (sameBytes(now + right - 8, old + right - 8, 8)) right -= 8;
  while (now[right - 1] == old[right - 1]) --right;
  c.left = left;
  c.right = right;
  return c;
}

std::pair<int, int> SharpScaler::targetColumns(int left, int right) const {
  // Both source columns of a target column grow with it: the first target column whose second
  // source column reaches `left`, up to the last whose first one is before `right`.
  const auto from = std::lower_bound(columnB_.begin(), columnB_.end(), left) - columnB_.begin();
  const auto to = std::lower_bound(columnA_.begin(), columnA_.end(), right) - columnA_.begin();
  return {static_cast<int>(from), static_cast<int>(std::max(from, to))};
}

std::vector<RowBand> SharpScaler::update(const host::Framebuffer& fb, std::uint32_t* target, int pitch) {
  struct Block final : RowTarget {
    std::uint32_t* base;
    int rowPitch;
    Block(std::uint32_t* b, int p) : base(b), rowPitch(p) {}
    std::uint32_t* row(int y, int, int) override { return base + static_cast<std::ptrdiff_t>(y) * rowPitch; }
  } block(target, pitch);
  return update(fb, block);
}

std::vector<RowBand> SharpScaler::update(const host::Framebuffer& fb, RowTarget& target) {
  const int height = targetHeight(), width = targetWidth();
  std::vector<RowBand> bands;
  auto sourceRow = [](const std::uint8_t* pixels, int y) {
    return pixels + static_cast<std::size_t>(y) * host::Framebuffer::kWidth;
  };
  // Whether two source rows show the same pixels; asked for the same pair by consecutive target
  // rows, so each question keeps its last answer.
  struct Question {
    const std::uint8_t* p = nullptr;
    const std::uint8_t* q = nullptr;
    bool same = false;
    bool ask(const std::uint8_t* a, const std::uint8_t* b) {
      if (a != p || b != q) {
        p = a;
        q = b;
        same = a == b || sameBytes(a, b, host::Framebuffer::kWidth);
      }
      return same;
    }
  } acrossNew, acrossOld, newOld, newOldB;
  const std::uint8_t* now = fb.pixels.data();
  const std::uint8_t* old = lastPixels_.data();
  const bool comparable =
      lastValid_ && lastBackground_ == fb.background && lastRows_.size() == static_cast<std::size_t>(height);
  if (!comparable) notInTarget_.clear();  // every row is rendered anew
  // The same rows scaled as last time (no mode change): a target row shows something else
  // exactly where one of its source rows does, and only there.
  // (Compared only after configure(): a frame's update otherwise costs a pass over every target
  // row, more than a typed character's own rows.)
  const bool sameRows =
      comparable && lastPixels_.size() == static_cast<std::size_t>(fb.height) * host::Framebuffer::kWidth &&
      (!rowsChanged_ ||
       std::equal(rows_.begin(), rows_.end(), lastRows_.begin(), [](const Tap& p, const Tap& q) {
         return p.a == q.a && p.b == q.b && p.weight == q.weight;
       }));
  if (sameRows) {
    nowPixels_ = now;
    changes_.assign(static_cast<std::size_t>(fb.height), Change{});
    // Stamps count up from the picture shown last; one that went back is another drawing.
    if (followStamps_ && &fb == lastFramebuffer_ && lastStamp_ != 0 && fb.stamp >= lastStamp_)
      nowStamps_ = fb.rowStamps.data();
  }
  cachedRow_[0] = cachedRow_[1] = -1;
  lastSlot_ = -1;
  preparePalette(fb.background);
  // Brings target row y up to date.
  auto show = [&](int y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    int left = 0, right = width;
    if (sameRows) {
      const Change& a = changeOf(tap.a);
      Change c = a;
      if (tap.weight != 0) {
        const Change& b = changeOf(tap.b);
        if (c.left == c.right)
          c = b;
        else if (b.left != b.right)
          c = {std::min(c.left, b.left), std::max(c.right, b.right)};
      }
      if (c.left == c.right) return;
      if (notInTarget_.empty() || !notInTarget_[static_cast<std::size_t>(y)])
        std::tie(left, right) = targetColumns(c.left, c.right);
    } else if (comparable) {
      // A blend of two rows that show the same is that row, whatever the weight.
      const Tap& before = lastRows_[static_cast<std::size_t>(y)];
      const bool plainNow = tap.weight == 0 || acrossNew.ask(sourceRow(now, tap.a), sourceRow(now, tap.b));
      const bool plainBefore =
          before.weight == 0 || acrossOld.ask(sourceRow(old, before.a), sourceRow(old, before.b));
      const bool same =
          plainNow == plainBefore && newOld.ask(sourceRow(now, tap.a), sourceRow(old, before.a)) &&
          (plainNow ||
           (tap.weight == before.weight && newOldB.ask(sourceRow(now, tap.b), sourceRow(old, before.b))));
      if (same) return;
    }
    if (!notInTarget_.empty()) notInTarget_[static_cast<std::size_t>(y)] = 0;
    std::uint32_t* out = target.row(y, left, right) + left;
    const auto n = static_cast<std::size_t>(right - left);
    const std::uint32_t* a = scaledRow(fb, tap.a, left, right) + left;
    const std::uint32_t* b = tap.weight == 0 ? a : scaledRow(fb, tap.b, left, right) + left;
    if (a == b)
      std::memcpy(out, a, n * sizeof *out);
    else
      blendRows(out, a, b, n, tap.weight);
    if (!bands.empty() && bands.back().to == y) {
      bands.back().to = y + 1;
      bands.back().left = std::min(bands.back().left, left);
      bands.back().right = std::max(bands.back().right, right);
    } else {
      bands.push_back({y, y + 1, left, right});
    }
  };
  if (nowStamps_) {
    // Only the target rows that show a row stamped since: those of one source row are
    // consecutive, and come in the source rows' order.
    int next = 0;
    const int sources = std::min(fb.height, static_cast<int>(firstShowing_.size()));
    for (int r = 0; r < sources; ++r) {
      const auto i = static_cast<std::size_t>(r);
      if (nowStamps_[i] <= lastStamp_) continue;
      for (int y = std::max(next, firstShowing_[i]); y < endShowing_[i]; ++y) show(y);
      next = std::max(next, endShowing_[i]);
    }
  } else {
    for (int y = 0; y < height; ++y) show(y);
  }
  lastValid_ = true;
  lastBackground_ = fb.background;
  keepRows();
  const auto shown = static_cast<std::ptrdiff_t>(fb.height) * host::Framebuffer::kWidth;
  if (sameRows) {
    // Only the rows that changed; a row no target row showed is compared and copied here.
    for (int y = 0; y < fb.height; ++y) {
      const Change& c = changeOf(y);
      const auto at = static_cast<std::size_t>(y) * host::Framebuffer::kWidth;
      if (c.left != c.right)
        std::memcpy(lastPixels_.data() + at + c.left, fb.pixels.data() + at + c.left,
                    static_cast<std::size_t>(c.right - c.left));
    }
  } else {
    lastPixels_.assign(fb.pixels.begin(), fb.pixels.begin() + shown);
  }
  nowPixels_ = nullptr;
  nowStamps_ = nullptr;
  lastFramebuffer_ = &fb;
  lastStamp_ = fb.stamp;
  return bands;
}

}  // namespace poplab::platform
