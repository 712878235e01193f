#pragma once

// `fd` moved to the lowest free descriptor above standard error, close-on-exec, when it is one
// of the standard three (which may be closed when the program starts and then handed out by
// open); `fd` itself otherwise. -1 when `fd` is -1 or it cannot be moved (`fd` is then closed).
int above_standard_streams(int fd);
