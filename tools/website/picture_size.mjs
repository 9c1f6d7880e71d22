// The size in pixels of a PNG or JPEG picture, read from its header; null for anything else.
export function pictureSize(bytes) {
  if (bytes.length >= 24 && bytes.readUInt32BE(0) === 0x89504e47 &&
      bytes.toString('latin1', 12, 16) === 'IHDR') {
    return {width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20)};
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
