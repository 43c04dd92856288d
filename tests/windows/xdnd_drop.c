/* Drops a file on whatever window is at a point of the screen, the way a
 * Linux file manager does, by the X drag-and-drop protocol (XDND): wine turns
 * such a drop into WM_DROPFILES for a window that accepts files. For the wine
 * tests (tests/windows/run.sh builds it with the host's compiler).
 *
 *   xdnd_drop X Y PATH
 *
 * Exits 0 when the target accepted the drop and said it was done, 1 when it
 * refused it, 2 on a usage or X error, 3 when it did not answer in time. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static Display *display;
static Atom XdndAware, XdndEnter, XdndPosition, XdndStatus, XdndDrop, XdndFinished,
    XdndLeave, XdndSelection, XdndActionCopy, UriList;

static void send_message(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

/* "file://" and the path, every byte outside the unreserved ones escaped. */
static char *file_uri(const char *path) {
  static const char hex[] = "0123456789ABCDEF";
  char *uri = malloc(strlen(path) * 3 + 16);
  char *out = uri + sprintf(uri, "file://");
  for (const unsigned char *p = (const unsigned char *)path; *p; ++p) {
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
        strchr("/-_.~", *p)) {
      *out++ = (char)*p;
    } else {
      *out++ = '%';
      *out++ = hex[*p >> 4];
      *out++ = hex[*p & 15];
    }
  }
  strcpy(out, "\r\n");
  return uri;
}

/* The next event, waiting at most until `deadline`; 0 when time ran out. */
static int next_event(XEvent *event, time_t deadline) {
  while (!XPending(display)) {
    time_t now = time(NULL);
    if (now >= deadline) return 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(display), &fds);
    struct timeval wait = {(long)(deadline - now), 0};
    select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &wait);
  }
  XNextEvent(display, event);
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fputs("usage: xdnd_drop X Y PATH\n", stderr);
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]);
  char *uri = file_uri(argv[3]);
  if (!(display = XOpenDisplay(NULL))) {
    fputs("xdnd_drop: no X display\n", stderr);
    return 2;
  }
#define ATOM(name) name = XInternAtom(display, #name, False)
  ATOM(XdndAware); ATOM(XdndEnter); ATOM(XdndPosition); ATOM(XdndStatus); ATOM(XdndDrop);
  ATOM(XdndFinished); ATOM(XdndLeave); ATOM(XdndSelection); ATOM(XdndActionCopy);
  UriList = XInternAtom(display, "text/uri-list", False);

  Window root = DefaultRootWindow(display), target = None, child;
  int tx, ty;
  XTranslateCoordinates(display, root, root, x, y, &tx, &ty, &target);
  if (target == None) {
    fprintf(stderr, "xdnd_drop: no window at %d,%d\n", x, y);
    return 2;
  }
  /* The top-level window there, or the first XDND-aware one inside it. */
  long version = -1;
  for (Window w = target; w != None;) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    if (XGetWindowProperty(display, w, XdndAware, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success && data && count == 1) {
      version = *(long *)data;
      target = w;
      XFree(data);
      break;
    }
    if (data) XFree(data);
    if (!XTranslateCoordinates(display, root, w, x, y, &tx, &ty, &child)) break;
    w = child;
  }
  if (version < 0) {
    fprintf(stderr, "xdnd_drop: the window at %d,%d takes no drops\n", x, y);
    return 1;
  }
  if (version > 5) version = 5;

  Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, source, PropertyChangeMask);
  XSetSelectionOwner(display, XdndSelection, source, CurrentTime);
  send_message(target, XdndEnter, (long)source, version << 24, (long)UriList, None, None);
  send_message(target, XdndPosition, (long)source, 0, ((long)x << 16) | y, CurrentTime,
               (long)XdndActionCopy);

  const time_t deadline = time(NULL) + 15;
  int dropped = 0;
  XEvent event;
  while (next_event(&event, deadline)) {
    if (event.type == SelectionRequest) {
      /* The target reads the dragged data: the file's URI. */
      XSelectionRequestEvent *request = &event.xselectionrequest;
      XEvent reply;
      memset(&reply, 0, sizeof reply);
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request->requestor;
      reply.xselection.selection = request->selection;
      reply.xselection.target = request->target;
      reply.xselection.time = request->time;
      reply.xselection.property = None;
      if (request->target == UriList) {
        Atom property = request->property != None ? request->property : request->target;
        XChangeProperty(display, request->requestor, property, UriList, 8, PropModeReplace,
                        (unsigned char *)uri, (int)strlen(uri));
        reply.xselection.property = property;
      }
      XSendEvent(display, request->requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == XdndStatus &&
               !dropped) {
      if (!(event.xclient.data.l[1] & 1)) {
        send_message(target, XdndLeave, (long)source, 0, 0, 0, 0);
        fputs("xdnd_drop: the window refused the drop\n", stderr);
        return 1;
      }
      send_message(target, XdndDrop, (long)source, 0, CurrentTime, 0, 0);
      dropped = 1;
    } else if (event.type == ClientMessage && event.xclient.message_type == XdndFinished) {
      XCloseDisplay(display);
      return 0;
    }
  }
  fputs(dropped ? "xdnd_drop: the window never finished the drop\n"
                : "xdnd_drop: the window never answered\n",
        stderr);
  return 3;
}
