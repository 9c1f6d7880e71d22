// The size a PNG or JPEG picture is drawn at, read from its header: its pixels, or for a denser
// PNG the design size its "design-size" text chunk declares; null for anything else.
const kDesignSize = 'design-size';

// The chunks of a PNG before its picture data: {type, data, start, end}, `start` to `end` the
// whole chunk (length, type, data, CRC).
export function headChunks(bytes) {
  const chunks = [];
  for (let offset = 8; offset + 12 <= bytes.length;) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const end = offset + 12 + length;
    if (type === 'IDAT' || end > bytes.length) {
      break;
    }
    chunks.push({type, data: bytes.subarray(offset + 8, offset + 8 + length), start: offset, end});
    offset = end;
  }
  return chunks;
}

// The whole "design-size" text chunk of a PNG, or null.
export function designSizeChunk(bytes) {
  const chunk = headChunks(bytes).find(({type, data}) => type === 'tEXt' &&
      data.toString('latin1').split('\0')[0] === kDesignSize);
  return chunk ? bytes.subarray(chunk.start, chunk.end) : null;
}

function declaredDesignSize(bytes) {
  const chunk = designSizeChunk(bytes);
  const text = chunk ? chunk.toString('latin1', 8, chunk.length - 4).split('\0')[1] : '';
  const size = /^(\d+(?:\.\d+)?)x(\d+(?:\.\d+)?)$/.exec(text);
  return size ? {width: Math.round(Number(size[1])), height: Math.round(Number(size[2]))} : null;
}

export function pictureSize(bytes) {
  if (bytes.length >= 24 && bytes.readUInt32BE(0) === 0x89504e47 &&
      bytes.toString('latin1', 12, 16) === 'IHDR') {
    return declaredDesignSize(bytes) ??
        {width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20)};
  }
  if (bytes.length >= 4 && bytes[0] === 0xff && bytes[1] === 0xd8) {
    // Segments up to the frame header (SOF0 to SOF15, but not DHT, JPG or DAC).
    let offset = 2;
    while (offset + 9 <= bytes.length && bytes[offset] === 0xff) {
      const marker = bytes[offset + 1];
      const length = bytes.readUInt16BE(offset + 2);
      if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
        return {width: bytes.readUInt16BE(offset + 7), height: bytes.readUInt16BE(offset + 5)};
      }
      offset += 2 + length;
    }
  }
  return null;
}
