// The home-screen icons, the favicon and the touch icon, drawn from the game's own icon
// (assets/src/pictures/icon.svg) with rsvg-convert.
import {execFile} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {promisify} from 'node:util';

const run = promisify(execFile);

// The face colour of the icon's board, filled to the edges where a platform wants no
// transparency (it cuts its own shape: a circle, a rounded square).
const kFaceColour = '#1e9bd7';

// The icon inside a full square of its face colour, at `scale` of the square.
function framed(iconSvg, scale) {
  const inner = iconSvg.replace(/<\?xml[^>]*>/, '');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192" viewBox="0 0 192 192">
<rect width="192" height="192" fill="${kFaceColour}"/>
<g transform="translate(96 96) scale(${scale}) translate(-96 -96)">${inner}</g>
</svg>`;
}

// A .ico holding PNG pictures (every browser reads those).
function icoFile(pngs) {
  const header = Buffer.alloc(6 + 16 * pngs.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(pngs.length, 4);
  let offset = header.length;
  pngs.forEach(({size, data}, i) => {
    const entry = 6 + 16 * i;
    header.writeUInt8(size >= 256 ? 0 : size, entry);
    header.writeUInt8(size >= 256 ? 0 : size, entry + 1);
    header.writeUInt16LE(1, entry + 4);
    header.writeUInt16LE(32, entry + 6);
    header.writeUInt32LE(data.length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += data.length;
  });
  return Buffer.concat([header, ...pngs.map(({data}) => data)]);
}

// {file name: bytes} of every icon the page links to.
export async function makeIcons(iconSvgFile, rsvgConvert) {
  const icon = readFileSync(iconSvgFile, 'utf8');
  const work = mkdtempSync(path.join(tmpdir(), 'dotweave-icons-'));
  try {
    const sources = {
      plain: iconSvgFile,
      // Maskable: what matters stays inside the middle circle of 80 % that every mask keeps.
      maskable: path.join(work, 'maskable.svg'),
      touch: path.join(work, 'touch.svg'),
    };
    writeFileSync(sources.maskable, framed(icon, 0.62));
    writeFileSync(sources.touch, framed(icon, 0.88));
    const draw = async (source, size) => {
      const out = path.join(work, `${path.basename(source)}-${size}.png`);
      await run(rsvgConvert, ['-w', String(size), '-h', String(size), '-o', out, source]);
      return readFileSync(out);
    };
    const favicon = [];
    for (const size of [16, 32, 48]) {
      favicon.push({size, data: await draw(sources.plain, size)});
    }
    return {
      'icon-192.png': await draw(sources.plain, 192),
      'icon-512.png': await draw(sources.plain, 512),
      'icon-maskable-192.png': await draw(sources.maskable, 192),
      'icon-maskable-512.png': await draw(sources.maskable, 512),
      'apple-touch-icon.png': await draw(sources.touch, 180),
      'favicon.ico': icoFile(favicon),
    };
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}
