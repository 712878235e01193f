#!/usr/bin/env node
// Asks a yes/no question from Node.js until y or n is pressed.
//   ask.mjs [QUESTION [SECONDS]]
// Exit status as examples/yes_no.sh: 0 y, 1 n, 130 Ctrl+C, 2 no terminal; 3 no key within
// SECONDS. plovark reads the key from the terminal itself, so standard input can be anything.
import { spawnSync } from "node:child_process";
import { constants } from "node:os";

// The key's code; -1 for no terminal; null for no key in time; a signal's name otherwise.
function keyCode(seconds) {
  // Standard output discarded ("ignore"); the key is still read. "pipe" would keep the usage
  // text in result.stdout, its lines ending in "\r\n".
  const result = spawnSync("plovark", [], {
    stdio: ["inherit", "ignore", "inherit"],
    // SIGTERM, which plovark catches to set the terminal back (never SIGKILL).
    timeout: seconds === undefined ? undefined : seconds * 1000,
    killSignal: "SIGTERM",
  });
  if (result.error && result.error.code === "ETIMEDOUT") return null;
  if (result.error) throw result.error;  // plovark not found, for one
  if (result.signal !== null) return result.signal;  // status is null then
  return result.status === 255 ? -1 : result.status;
}

const question = process.argv[2] ?? "Go on?";
const seconds = process.argv[3] === undefined ? undefined : Number(process.argv[3]);
for (;;) {
  process.stdout.write(`${question} [y/n] `);
  const code = keyCode(seconds);
  if (code === 121 || code === 89) { console.log("yes"); process.exit(0); }
  if (code === 110 || code === 78) { console.log("no"); process.exit(1); }
  if (code === 3) { console.log("Ctrl+C"); process.exit(130); }
  if (code === -1) { console.log("no terminal to ask on"); process.exit(2); }
  if (code === null) { console.log(`no key within ${process.argv[3]} s`); process.exit(3); }
  if (typeof code === "string") {  // exit as a shell would: 128 + the signal's number
    console.log(`plovark ended by ${code}`);
    process.exit(128 + constants.signals[code]);
  }
  console.log("(press y or n)");
}
