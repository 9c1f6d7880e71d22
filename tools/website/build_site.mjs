// Writes the finished web site of the game: one flat folder that any static web host serves
// as it is. The game's program (Emscripten's dotweave.js and dotweave.wasm) and its assets
// (assets/manifest.txt, shrunk by shrink.mjs) go out gzip-compressed under names that carry a
// hash of their content; the assets travel in the bundles of src/platform/web/delivery.txt. The
// page (index.html with the loading view and boot.js inlined), the service worker (sw.js), the
// web app manifest and the icons complete it.
//
// node tools/website/build_site.mjs --out DIR --cache DIR --program DIR --source-assets DIR
//     --generated-assets DIR --page DIR --pictures DIR --pack-key KEY --pngquant PATH
//     --optipng PATH --pyftsubset PATH --zopfli PATH --rsvg-convert PATH [--jobs N]
import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {parseArgs} from 'node:util';

import {assignBundles, readManifest} from './delivery.mjs';
import {makeIcons} from './icons.mjs';
import {Shrinker} from './shrink.mjs';
import {pictureSize} from './picture_size.mjs';

const kThemeColour = '#025c24';  // the game's dark green
const kBackgroundColour = '#eef7f6';  // the light middle of the menus' background
const kDescription = 'Join each pair of coloured dots with a pipe, fill the board, cross only on bridges.';
// Level packs: "<mode + 1>/levelpack_<grid>.txt".
const kPack = /^[0-9]+\/levelpack_[0-9]+\.txt$/;
// Packs ship scrambled with a repeating key, which hides every repeat from gzip: they travel
// with the key taken off and one constant byte put on instead, and the page puts the key back.
const kPackTravelByte = 0xa5;

const {values: options} = parseArgs({options: Object.fromEntries(
    ['out', 'cache', 'program', 'source-assets', 'generated-assets', 'page', 'pictures',
      'pack-key', 'pngquant', 'optipng', 'pyftsubset', 'zopfli', 'rsvg-convert', 'jobs']
        .map((name) => [name, {type: 'string'}]))});
for (const name of ['out', 'cache', 'program', 'source-assets', 'generated-assets', 'page',
  'pictures', 'pack-key', 'pngquant', 'optipng', 'pyftsubset', 'zopfli', 'rsvg-convert']) {
  if (!options[name]) {
    console.error(`build_site.mjs: --${name} is missing`);
    process.exit(2);
  }
}
const packKey = Buffer.from(options['pack-key'], 'latin1');

function hashOf(...parts) {
  const hash = createHash('sha256');
  for (const part of parts) {
    hash.update(part);
  }
  return hash.digest('hex').slice(0, 12);
}

// Where an asset of the manifest is, and where the game finds it in the page's file system
// (the engine's two asset roots: the committed assets and the generated ones).
function locate(name) {
  const committed = path.join(options['source-assets'], name);
  if (existsSync(committed)) {
    return {file: committed, path: `/assets/${name}`};
  }
  return {file: path.join(options['generated-assets'], name), path: `/generated/${name}`};
}

function travelForm(bytes) {
  const out = Buffer.from(bytes);
  for (let i = 0; i < out.length; ++i) {
    out[i] ^= packKey[i % packKey.length] ^ kPackTravelByte;
  }
  return out;
}

function fill(template, values) {
  return template.replace(/@([A-Z_]+)@/g, (whole, key) => {
    if (!(key in values)) {
      throw new Error(`no value for ${whole}`);
    }
    return values[key];
  });
}

const shrinker = new Shrinker({cacheDir: options.cache, pngquant: options.pngquant,
  optipng: options.optipng, pyftsubset: options.pyftsubset, zopfli: options.zopfli,
  jobs: Number(options.jobs || 4)});

const files = new Map();  // site file name -> bytes
// The hash of each file's plain bytes (unpacked where it travels gzip-compressed): the service
// worker checks every copy against it. A hashed file's name carries the same hash.
const plainHashes = new Map();
async function addHashed(stem, bytes) {
  const packed = await shrinker.gzip(bytes);
  const hash = hashOf(bytes);
  const name = `${stem}.${hash}.bin`;
  files.set(name, packed);
  plainHashes.set(name, hash);
  return {file: name, size: packed.length};
}
const pageDir = options.page;
const assets = readManifest(path.join(options['source-assets'], 'manifest.txt'));
const plan = assignBundles(path.join(pageDir, 'delivery.txt'), assets);

const [js, wasm] = await Promise.all(['js', 'wasm'].map((kind) =>
  addHashed(`dotweave-${kind}`, readFileSync(path.join(options.program, `dotweave.${kind}`)))));
const program = {js, wasm};

const bundles = [];
for (const {name, assets: names} of plan) {
  const shrunk = await Promise.all(names.map(async (asset) => {
    const {file, path: where} = locate(asset);
    if (!existsSync(file)) {
      throw new Error(`${asset}: not found at ${file} (is the desktop build's assets folder built?)`);
    }
    return {asset, where, bytes: await shrinker.shrink(asset, file)};
  }));
  const entries = shrunk.map(({asset, where, bytes}) => {
    const entry = {path: where, size: bytes.length};
    const size = pictureSize(bytes);
    if (size) {
      entry.width = size.width;
      entry.height = size.height;
    }
    if (kPack.test(asset)) {
      entry.pack = 1;
    }
    return entry;
  });
  const content = Buffer.concat(shrunk.map(({asset, bytes}) => (kPack.test(asset) ? travelForm(bytes) : bytes)));
  bundles.push({name, ...(await addHashed(name, content)), files: entries});
}

for (const [name, bytes] of Object.entries(await makeIcons(path.join(options.pictures, 'icon.svg'), options['rsvg-convert']))) {
  files.set(name, bytes);
}
const webManifest = {
  name: 'DotWeave',
  short_name: 'DotWeave',
  description: kDescription,
  // No id: the app's identity is then its start address, this folder, so that two copies of
  // the game on one host are two apps.
  start_url: './',
  scope: './',
  display: 'standalone',
  orientation: 'portrait',
  theme_color: kThemeColour,
  background_color: kBackgroundColour,
  icons: [
    {src: 'icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any'},
    {src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any'},
    {src: 'icon-maskable-192.png', sizes: '192x192', type: 'image/png', purpose: 'maskable'},
    {src: 'icon-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable'},
  ],
};
files.set('manifest.webmanifest', Buffer.from(JSON.stringify(webManifest, null, 2) + '\n'));

// The build's name: a hash of everything it serves and of the page it is served by.
const pageTemplate = readFileSync(path.join(pageDir, 'index.html'), 'utf8');
const workerTemplate = readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
const boot = readFileSync(path.join(pageDir, 'boot.js'), 'utf8');
const build = hashOf(...[...files.keys()].sort().map((name) => `${name}:${hashOf(files.get(name))};`),
    pageTemplate, workerTemplate, boot);

const site = {
  build,
  program,
  packKey: [...packKey].map((byte) => byte ^ kPackTravelByte),
  bundles,
};
// The loading view: the loading screen's background and the menu's title, from their sources.
const background = readFileSync(path.join(options.pictures, 'bg_1.svg'), 'utf8')
    .replace('<svg ', '<svg preserveAspectRatio="none" aria-hidden="true" ');
const title = readFileSync(path.join(options.pictures, 'title.svg'), 'utf8')
    .replace('<svg ', '<svg class="title" role="img" aria-label="DotWeave" ');
files.set('index.html', Buffer.from(fill(pageTemplate, {
  THEME_COLOUR: kThemeColour,
  BACKGROUND_COLOUR: kBackgroundColour,
  DESCRIPTION: kDescription,
  LOADING_BACKGROUND: background.trim(),
  LOADING_TITLE: title.trim(),
  // Inside <script>: nothing in it may close the element.
  SITE: JSON.stringify(site).replace(/</g, '\\u003c'),
  BOOT: boot.trim(),
})));
const cached = Object.fromEntries([...files.keys()].sort().map((name) =>
  [name, plainHashes.get(name) || hashOf(files.get(name))]));
files.set('sw.js', Buffer.from(fill(workerTemplate, {BUILD: build, FILES: JSON.stringify(cached)})));

// Written beside the old site, then swapped in: a server never sees half a site.
const out = path.resolve(options.out);
const fresh = `${out}.new`;
rmSync(fresh, {recursive: true, force: true});
mkdirSync(fresh, {recursive: true});
for (const [name, bytes] of files) {
  writeFileSync(path.join(fresh, name), bytes);
}
rmSync(`${out}.old`, {recursive: true, force: true});
if (existsSync(out)) {
  renameSync(out, `${out}.old`);
}
renameSync(fresh, out);
rmSync(`${out}.old`, {recursive: true, force: true});

const whole = [...files.values()].reduce((total, bytes) => total + bytes.length, 0);
console.log(`web site ${build}: ${(whole / 1e6).toFixed(2)} MB in ${files.size} files; ` +
    `before the game starts ${((program.js.size + program.wasm.size + bundles[0].size) / 1e6).toFixed(2)} MB ` +
    `(program ${((program.js.size + program.wasm.size) / 1e6).toFixed(2)} MB); ` +
    bundles.map((bundle) => `${bundle.name} ${(bundle.size / 1e3).toFixed(0)} kB`).join(', '));
