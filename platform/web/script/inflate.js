// Inflate (the zlib format of deflate), for browsers without DecompressionStream: the page's
// WebAssembly comes compressed. Made after zlib's own small reference decoder: each Huffman code
// as the count of codes of each length and its symbols in code order, decoded a bit at a time.
const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
  131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537,
  2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12,
  13, 13];
const LENGTHS_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

function huffman(lengths) {
  const counts = new Uint16Array(16), offsets = new Uint16Array(16), symbols = new Uint16Array(lengths.length);
  for (let s = 0; s < lengths.length; ++s) ++counts[lengths[s]];
  counts[0] = 0;
  for (let len = 1; len < 16; ++len) offsets[len] = offsets[len - 1] + counts[len - 1];
  for (let s = 0; s < lengths.length; ++s) if (lengths[s]) symbols[offsets[lengths[s]]++] = s;
  return { counts, symbols };
}

let fixed = null;
function fixedCodes() {
  if (!fixed) {
    const lengths = new Uint8Array(288);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    fixed = { literals: huffman(lengths), distances: huffman(new Uint8Array(30).fill(5)) };
  }
  return fixed;
}

// The bytes `data` (zlib's two-byte header, the deflate stream, its check) hold.
export function inflate(data) {
  const fail = (why) => { throw new Error('the page\'s program is damaged: ' + why); };
  if ((data[0] & 15) !== 8 || ((data[0] << 8) | data[1]) % 31 !== 0) fail('no zlib header');
  let at = 2, buffer = 0, held = 0;
  let out = new Uint8Array(data.length * 3), size = 0;

  function bits(n) {
    while (held < n) {
      if (at >= data.length) fail('cut short');
      buffer |= data[at++] << held;
      held += 8;
    }
    const value = buffer & ((1 << n) - 1);
    buffer >>>= n;
    held -= n;
    return value;
  }
  function decode(h) {
    let code = 0, first = 0, index = 0;
    for (let len = 1; len < 16; ++len) {
      code |= bits(1);
      const count = h.counts[len];
      if (code - first < count) return h.symbols[index + code - first];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return fail('no such code');
  }
  function room(n) {
    if (size + n <= out.length) return;
    const larger = new Uint8Array(Math.max(out.length * 2, size + n));
    larger.set(out.subarray(0, size));
    out = larger;
  }

  let last = 0;
  while (!last) {
    last = bits(1);
    const type = bits(2);
    if (type === 0) {
      buffer = held = 0;  // a stored block starts at the next whole byte
      if (at + 4 > data.length) fail('cut short');
      const length = data[at] | data[at + 1] << 8;
      at += 4;
      if (at + length > data.length) fail('cut short');
      room(length);
      out.set(data.subarray(at, at + length), size);
      size += length;
      at += length;
      continue;
    }
    let codes;
    if (type === 1) {
      codes = fixedCodes();
    } else if (type === 2) {
      const literalCount = bits(5) + 257, distanceCount = bits(5) + 1, lengthCount = bits(4) + 4;
      const lengthLengths = new Uint8Array(19);
      for (let i = 0; i < lengthCount; ++i) lengthLengths[LENGTHS_ORDER[i]] = bits(3);
      const lengthCode = huffman(lengthLengths);
      const lengths = new Uint8Array(literalCount + distanceCount);
      for (let i = 0; i < lengths.length;) {
        const symbol = decode(lengthCode);
        if (symbol < 16) {
          lengths[i++] = symbol;
          continue;
        }
        let repeat, value = 0;
        if (symbol === 16) {
          if (i === 0) fail('a repeat of nothing');
          value = lengths[i - 1];
          repeat = 3 + bits(2);
        } else {
          repeat = symbol === 17 ? 3 + bits(3) : 11 + bits(7);
        }
        if (i + repeat > lengths.length) fail('too many lengths');
        lengths.fill(value, i, i + repeat);
        i += repeat;
      }
      codes = { literals: huffman(lengths.subarray(0, literalCount)), distances: huffman(lengths.subarray(literalCount)) };
    } else {
      fail('a block of an unknown type');
    }
    for (;;) {
      const symbol = decode(codes.literals);
      if (symbol < 256) {
        room(1);
        out[size++] = symbol;
      } else if (symbol === 256) {
        break;
      } else {
        const l = symbol - 257;
        if (l >= 29) fail('no such length');
        const length = LENGTH_BASE[l] + bits(LENGTH_EXTRA[l]);
        const d = decode(codes.distances);
        if (d >= 30) fail('no such distance');
        const distance = DISTANCE_BASE[d] + bits(DISTANCE_EXTRA[d]);
        if (distance > size) fail('a distance before the start');
        room(length);
        for (let k = 0; k < length; ++k, ++size) out[size] = out[size - distance];
      }
    }
  }
  return out.slice(0, size);
}
