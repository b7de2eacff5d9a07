// Time per glyph of Skia's path simplification (the npm package
// pathkit-wasm, under Debian's nodejs) on the glyphs of a contour-checker
// dump, the figure sarvil_bench is set beside.
//
//   scripts/deps.sh installs it in /usr/local/lib/orl-node (ORL_NODE_DIR):
//   NODE_PATH=/usr/local/lib/orl-node/node_modules node pathkit_reference.js DejaVuSans.txt
const fs = require('fs');
const PathKitInit = require('pathkit-wasm/bin/pathkit.js');

function glyphs(path) {
  const out = [];
  let cur = null;
  for (const line of fs.readFileSync(path, 'utf8').split('\n')) {
    const p = line.trim().split(/\s+/);
    if (p.length < 1 || p[0] === '') continue;
    if (p[0] === 'G') {
      cur = [];
      out.push(cur);
    } else if (p[0] !== 'F' && cur) {
      cur.push([+p[0], +p[1], +p[2]]);
    }
  }
  return out.filter((g) => g.length > 0);
}

PathKitInit({wasmBinary: fs.readFileSync(require.resolve('pathkit-wasm/bin/pathkit.wasm'))}).then((PathKit) => {
  const gs = glyphs(process.argv[2]);
  const paths = gs.map((g) => {
    const path = PathKit.NewPath();
    for (let i = 0; i < g.length; ++i) {
      const [k, x, y] = g[i];
      if (k === 12) {
        if (i > 0) path.closePath();
        path.moveTo(x, y);
      } else if (k === 14 && i + 2 < g.length) {
        path.cubicTo(x, y, g[i + 1][1], g[i + 1][2], g[i + 2][1], g[i + 2][2]);
        i += 2;
      } else {
        path.lineTo(x, y);
      }
    }
    path.closePath();
    return path;
  });
  const t0 = process.hrtime.bigint();
  for (const p of paths) {
    const q = p.copy();
    q.simplify();
    q.delete();
  }
  const t = Number(process.hrtime.bigint() - t0) / 1e6;
  console.log(`Skia path simplification: ${paths.length} glyphs, ${(1000 * t / paths.length).toFixed(1)} us a glyph`);
});
