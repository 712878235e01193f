// xdotool's key names (X keysyms, as keys.tsv has them) as the key events Chromium on Linux makes
// for those keys on a US keyboard with Num Lock off: DOM key, code, Windows key code, the text a
// key types, and the location (1 left modifier, 3 keypad). events("ctrl+alt+q") gives the CDP
// Input.dispatchKeyEvent parameters of pressing the modifiers, the key, and letting go in reverse.
"use strict";

const LEFT = 1;
const KEYPAD = 3;

// keysym: [key, code, Windows key code, text, location]
const KEYS = {
    space: [" ", "Space", 32, " "],
    Return: ["Enter", "Enter", 13, "\r"],
    Tab: ["Tab", "Tab", 9, ""],
    BackSpace: ["Backspace", "Backspace", 8, ""],
    Escape: ["Escape", "Escape", 27, ""],
    bracketleft: ["[", "BracketLeft", 219, "["],
    bracketright: ["]", "BracketRight", 221, "]"],
    backslash: ["\\", "Backslash", 220, "\\"],
    minus: ["-", "Minus", 189, "-"],
    Up: ["ArrowUp", "ArrowUp", 38, ""],
    Down: ["ArrowDown", "ArrowDown", 40, ""],
    Left: ["ArrowLeft", "ArrowLeft", 37, ""],
    Right: ["ArrowRight", "ArrowRight", 39, ""],
    Home: ["Home", "Home", 36, ""],
    End: ["End", "End", 35, ""],
    Insert: ["Insert", "Insert", 45, ""],
    Delete: ["Delete", "Delete", 46, ""],
    Prior: ["PageUp", "PageUp", 33, ""],
    Next: ["PageDown", "PageDown", 34, ""],
    KP_Up: ["ArrowUp", "Numpad8", 38, "", KEYPAD],
    KP_Insert: ["Insert", "Numpad0", 45, "", KEYPAD],
    KP_Begin: ["Clear", "Numpad5", 12, "", KEYPAD],
    KP_Enter: ["Enter", "NumpadEnter", 13, "\r", KEYPAD],
    KP_Divide: ["/", "NumpadDivide", 111, "/", KEYPAD],
    KP_Multiply: ["*", "NumpadMultiply", 106, "*", KEYPAD],
    KP_Subtract: ["-", "NumpadSubtract", 109, "-", KEYPAD],
    KP_Add: ["+", "NumpadAdd", 107, "+", KEYPAD],
    Shift_L: ["Shift", "ShiftLeft", 16, "", LEFT],
    Control_L: ["Control", "ControlLeft", 17, "", LEFT],
    Alt_L: ["Alt", "AltLeft", 18, "", LEFT],
    Super_L: ["Meta", "MetaLeft", 91, "", LEFT],
};
for (let n = 1; n <= 12; n++) KEYS["F" + n] = ["F" + n, "F" + n, 111 + n, ""];

// What Shift makes of the printable keys above and of the digits.
const SHIFTED = { "1": "!", "2": "@", "6": "^", "[": "{", "]": "}", "\\": "|", "-": "_" };

// modifier name in xdotool: [keysym of its key, CDP modifier bit]
const MODIFIERS = {
    alt: ["Alt_L", 1],
    ctrl: ["Control_L", 2],
    super: ["Super_L", 4],
    shift: ["Shift_L", 8],
};

function describe(keysym) {
    if (/^[a-z]$/.test(keysym))
        return [keysym, "Key" + keysym.toUpperCase(), keysym.toUpperCase().charCodeAt(0), keysym];
    if (/^[0-9]$/.test(keysym)) return [keysym, "Digit" + keysym, keysym.charCodeAt(0), keysym];
    const key = KEYS[keysym];
    if (!key) throw new Error("no key event for the keysym " + keysym);
    return key;
}

function event(type, [key, code, keyCode, text, location], modifiers) {
    const parameters = { type, modifiers, key, code, windowsVirtualKeyCode: keyCode, location: location || 0,
                         isKeypad: location === KEYPAD };
    if (type === "keyDown") {
        parameters.text = text;
        parameters.unmodifiedText = text;
    }
    return parameters;
}

// The modifier bit a modifier key's own press sets (Chromium reports Shift held on Shift's keydown).
const OWN_BIT = { Shift_L: 8, Control_L: 2, Alt_L: 1, Super_L: 4 };

function events(combination) {
    const names = combination.split("+");
    const keysym = names.pop();
    const out = [];
    const held = [];
    let modifiers = 0;
    for (const name of names) {
        const modifier = MODIFIERS[name.toLowerCase()];
        if (!modifier) throw new Error("no modifier " + name);
        modifiers |= modifier[1];
        held.push(modifier);
        out.push(event("rawKeyDown", describe(modifier[0]), modifiers));
    }
    let description = describe(keysym);
    const [key, code, keyCode, text, location] = description;
    const shifted = modifiers & 8 ? (/^[a-z]$/.test(key) ? key.toUpperCase() : SHIFTED[key]) : null;
    if (shifted) description = [shifted, code, keyCode, text ? shifted : "", location];
    // As in Chromium, a key typed with Ctrl, Alt or Super held types no text.
    const types = (modifiers & 7) === 0 && description[3] !== "";
    const own = OWN_BIT[keysym] || 0;
    out.push(event(types ? "keyDown" : "rawKeyDown", description, modifiers | own));
    out.push(event("keyUp", description, modifiers));
    for (const [modifierKeysym, bit] of held.reverse()) {
        modifiers &= ~bit;
        out.push(event("keyUp", describe(modifierKeysym), modifiers));
    }
    return out;
}

module.exports = { events };
