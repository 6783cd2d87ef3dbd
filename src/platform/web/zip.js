// Zip archives of the game's files, written and read by the page: "Save
// files" writes one archive of stored (uncompressed) entries with their
// CRC-32s, which any unzip tool opens; "Load files" reads stored entries and,
// where the browser can inflate, deflated ones.
const crcTable = new Uint32Array(256);
for (let n = 0; n < 256; n++) {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  crcTable[n] = c >>> 0;
}

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The local time as the DOS time and date fields of a zip entry.
function dosTime(date) {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date:
      (Math.max(date.getFullYear() - 1980, 0) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

// An archive of `files` ([{name, bytes}], ASCII names), stored as they are.
export function write(files, date = new Date()) {
  const when = dosTime(date);
  const parts = [];
  const central = [];
  let offset = 0;
  for (const {name, bytes} of files) {
    const nameBytes = new TextEncoder().encode(name);
    const crc = crc32(bytes);
    // Version 1.0, no flags, stored, time, date, CRC, sizes, name length.
    const fields = (head) => {
      head.setUint16(0, 10, true);
      head.setUint16(2, 0, true);
      head.setUint16(4, 0, true);
      head.setUint16(6, when.time, true);
      head.setUint16(8, when.date, true);
      head.setUint32(10, crc, true);
      head.setUint32(14, bytes.length, true);
      head.setUint32(18, bytes.length, true);
      head.setUint16(22, nameBytes.length, true);
    };
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    fields(new DataView(local.buffer, 4));
    parts.push(new Uint8Array(local.buffer), nameBytes, bytes);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014b50, true);
    entry.setUint16(4, 10, true); // made by: version 1.0
    fields(new DataView(entry.buffer, 6));
    entry.setUint32(42, offset, true);
    central.push(new Uint8Array(entry.buffer), nameBytes);
    offset += 30 + nameBytes.length + bytes.length;
  }
  const centralSize = central.reduce((sum, part) => sum + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  const all = [...parts, ...central, new Uint8Array(end.buffer)];
  const out = new Uint8Array(all.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of all) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

export function isZip(bytes) {
  return (
    bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 3 && bytes[3] === 4
  );
}

async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The entries of the archive `bytes` ([{name, bytes}], folders left out),
// read from its central directory; throws an Error whose message says in
// plain words what is wrong with the archive.
export async function read(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
    if (view.getUint32(i, true) === 0x06054b50) {
      end = i;
      break;
    }
  }
  if (end < 0) throw new Error('is not a whole zip archive');
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries = [];
  for (let k = 0; k < count; k++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) {
      throw new Error('is not a whole zip archive');
    }
    const method = view.getUint16(at + 10, true);
    const crc = view.getUint32(at + 16, true);
    const size = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + skip;
    if (name.endsWith('/')) continue;
    if (local + 30 > bytes.length) throw new Error('is not a whole zip archive');
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const data = bytes.subarray(start, start + size);
    if (start + size > bytes.length) throw new Error('is not a whole zip archive');
    let content;
    if (method === 0) {
      content = data.slice();
    } else if (method === 8 && typeof DecompressionStream === 'function') {
      content = await inflate(data);
    } else {
      throw new Error(
        'is packed in a way this page cannot unpack; unpack it and load the ' + 'files themselves',
      );
    }
    if (crc32(content) !== crc)
      throw new Error(`is damaged (${name} does not match its check sum)`);
    entries.push({name, bytes: content});
  }
  return entries;
}
