// An X display of a test's own: Xvfb on a display number it picks.
import {spawn} from 'node:child_process';

// Starts Xvfb; resolves to it (child) and its display (":N").
export function startXvfb() {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
                        {stdio: ['ignore', 'pipe', 'ignore']});
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (/\d+\n/.test(output)) resolve({child, display: `:${output.trim()}`});
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}
