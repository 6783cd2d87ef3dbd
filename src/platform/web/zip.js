// Zip archives of the game's files, written and read by the page: "Save
// files" writes one archive of stored (uncompressed) entries with their
// CRC-32s, which any unzip tool opens; "Load files" reads the list of an
// archive's entries, then the entries it wants, stored or (where the browser
// can inflate) deflated, each to at most a given size whatever the archive
// states, so that a crafted archive never makes the page hold more.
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

// The longest list of entries read: far more than an archive of the game's
// files needs, and a bound on what a crafted archive makes the page hold.
const kListBytes = 1 << 20;
// Deflated data is fed to the browser's inflater this many bytes at a time,
// so that one piece unpacks to at most about 64 KB.
const kPiece = 64;

async function slice(blob, start, end) {
  return new Uint8Array(await blob.slice(start, end).arrayBuffer());
}

function whole(condition) {
  if (!condition) throw new Error('is not a whole zip archive');
}

// The entries of the archive `blob` (a File or Blob) as its central
// directory lists them, folders left out, in order: [{name, method, crc,
// size, packed, local}] (sizes in bytes as the archive states them, `local`
// the offset of the entry's own header). Reads only the directory; throws
// an Error whose message says in plain words what is wrong with the archive.
export async function list(blob) {
  const tail = await slice(blob, Math.max(0, blob.size - 22 - 65535), blob.size);
  const tailView = new DataView(tail.buffer);
  let end = -1;
  for (let i = tail.length - 22; i >= 0; i--) {
    if (tailView.getUint32(i, true) === 0x06054b50) {
      end = i;
      break;
    }
  }
  whole(end >= 0);
  const count = tailView.getUint16(end + 10, true);
  const listSize = tailView.getUint32(end + 12, true);
  const listAt = tailView.getUint32(end + 16, true);
  if (listSize > kListBytes) {
    throw new Error(
      `lists its entries in ${listSize.toLocaleString('en')} bytes, more than ` +
        "an archive of the game's files needs",
    );
  }
  whole(listAt + listSize <= blob.size);
  const bytes = await slice(blob, listAt, listAt + listSize);
  const view = new DataView(bytes.buffer);
  const entries = [];
  let at = 0;
  for (let k = 0; k < count; k++) {
    whole(at + 46 <= bytes.length && view.getUint32(at, true) === 0x02014b50);
    const nameLength = view.getUint16(at + 28, true);
    const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    whole(at + 46 + nameLength <= bytes.length);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    if (!name.endsWith('/')) {
      entries.push({
        name,
        method: view.getUint16(at + 10, true),
        crc: view.getUint32(at + 16, true),
        packed: view.getUint32(at + 20, true),
        size: view.getUint32(at + 24, true),
        local: view.getUint32(at + 42, true),
      });
    }
    at += 46 + skip;
  }
  return entries;
}

// Inflates `data`, keeping at most `max` bytes: resolves to the bytes, or
// to null once the output runs past `max` (the inflating stops there).
async function inflate(data, max) {
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const feeding = (async () => {
    for (let i = 0; i < data.length; i += kPiece) {
      await writer.write(data.subarray(i, i + kPiece));
    }
    await writer.close();
  })();
  feeding.catch(() => {});
  const out = new Uint8Array(max);
  let length = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      if (length + value.length > max) {
        reader.cancel().catch(() => {});
        writer.abort().catch(() => {});
        return null;
      }
      out.set(value, length);
      length += value.length;
    }
    await feeding;
  } catch (error) {
    // The browser's inflater tells padding only in the words of its message.
    throw new Error(
      /junk/i.test(error.message)
        ? 'has bytes after the end of its packed data'
        : 'is damaged: its packed data cannot be unpacked',
    );
  }
  return out.subarray(0, length);
}

// The bytes of `entry` (one of list's) of the archive `blob`, unpacked to at
// most `max` bytes whatever the archive states. Throws an Error whose
// message follows the entry's name in a sentence; the caller checks
// entry.size against `max` before it calls.
export async function unpack(blob, entry, max) {
  const local = await slice(blob, entry.local, entry.local + 30);
  const localView = new DataView(local.buffer);
  whole(local.length === 30 && localView.getUint32(0, true) === 0x04034b50);
  const start = entry.local + 30 + localView.getUint16(26, true) + localView.getUint16(28, true);
  whole(start + entry.packed <= blob.size);
  let content;
  if (entry.method === 0) {
    if (entry.packed !== entry.size) {
      throw new Error(
        `is damaged: it is stored in ${entry.packed} bytes, not the ` +
          `${entry.size} its archive states`,
      );
    }
    content = await slice(blob, start, start + entry.packed);
  } else if (entry.method === 8 && typeof DecompressionStream === 'function') {
    // Deflate at its worst adds 5 bytes to each block of stored bytes.
    const bound = max + (max >> 10) + 64;
    if (entry.packed > bound) {
      throw new Error(
        `is packed into ${entry.packed.toLocaleString('en')} bytes, more than ` +
          `a file of at most ${max.toLocaleString('en')} bytes takes`,
      );
    }
    content = await inflate(await slice(blob, start, start + entry.packed), max);
    if (!content) {
      throw new Error(
        `unpacks to more than ${max.toLocaleString('en')} bytes, though its ` +
          `archive states ${entry.size.toLocaleString('en')}`,
      );
    }
    if (content.length !== entry.size) {
      throw new Error(
        `is damaged: it unpacks to ${content.length} bytes, not the ` +
          `${entry.size} its archive states`,
      );
    }
  } else {
    throw new Error(
      'is packed in a way this page cannot unpack; unpack the archive and ' +
        'load the files themselves',
    );
  }
  if (crc32(content) !== entry.crc) {
    throw new Error('is damaged: it does not match its check sum');
  }
  return content;
}
