/* A scanner backend for SANE's dll backend (libsane-lumorafail.so.1): one
   device, "lumorafail:failing", whose scans start and then fail on the
   first read with an I/O error. It runs no reader thread, so a failed scan
   is cancelled at once with nothing left running, however loaded the
   machine. */
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <string.h>

/* Answers SANE's backend calls from static data, with no hardware and no state that changes
   between calls. A frontend initialises it, lists and opens the device, asks for options and
   parameters and starts a scan; valid requests succeed up to there, and the error comes from the
   read. The sane_lumorafail_ prefix lets the dll backend find the entry points by name, and
   default visibility exports them even in a build that hides symbols. */
#define EXPORTED __attribute__((visibility("default")))

static SANE_Device device = { "failing", "Lumora", "failing scanner", "flatbed scanner" };
static const SANE_Device* devices[] = { &device, NULL };
/* Only its address matters: it serves as a non-null handle, shared by every open. */
static int handle_token;
static SANE_Option_Descriptor option_count = {
    SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT, SANE_UNIT_NONE,
    sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, { NULL }
};

EXPORTED SANE_Status sane_lumorafail_init(SANE_Int* version, SANE_Auth_Callback authorize)
{
    (void)authorize;
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

EXPORTED void sane_lumorafail_exit(void) {}

EXPORTED SANE_Status sane_lumorafail_get_devices(const SANE_Device*** list, SANE_Bool local_only)
{
    (void)local_only;
    *list = devices;
    return SANE_STATUS_GOOD;
}

EXPORTED SANE_Status sane_lumorafail_open(SANE_String_Const name, SANE_Handle* handle)
{
    /* In SANE an empty name asks for the first available device, so it opens this one too. */
    if (name[0] && strcmp(name, device.name) != 0)
        return SANE_STATUS_INVAL;
    *handle = &handle_token;
    return SANE_STATUS_GOOD;
}

EXPORTED void sane_lumorafail_close(SANE_Handle handle) { (void)handle; }

EXPORTED const SANE_Option_Descriptor* sane_lumorafail_get_option_descriptor(SANE_Handle handle, SANE_Int option)
{
    (void)handle;
    return option == 0 ? &option_count : NULL;
}

EXPORTED SANE_Status sane_lumorafail_control_option(
    SANE_Handle handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)
{
    (void)handle;
    (void)info;
    /* Option 0 holds the number of options, itself included, so it reads as 1 and cannot be set. */
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *(SANE_Word*)value = 1;
    return SANE_STATUS_GOOD;
}

EXPORTED SANE_Status sane_lumorafail_get_parameters(SANE_Handle handle, SANE_Parameters* parameters)
{
    (void)handle;
    parameters->format = SANE_FRAME_RGB;
    parameters->last_frame = SANE_TRUE;
    /* Ten pixels of three 8-bit samples make 30 bytes, so the ten lines announce 300 bytes that no
       read delivers. */
    parameters->bytes_per_line = 30;
    parameters->pixels_per_line = 10;
    parameters->lines = 10;
    parameters->depth = 8;
    return SANE_STATUS_GOOD;
}

EXPORTED SANE_Status sane_lumorafail_start(SANE_Handle handle)
{
    (void)handle;
    return SANE_STATUS_GOOD;
}

EXPORTED SANE_Status sane_lumorafail_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length)
{
    (void)handle;
    (void)data;
    (void)max_length;
    *length = 0;
    return SANE_STATUS_IO_ERROR;
}

EXPORTED void sane_lumorafail_cancel(SANE_Handle handle) { (void)handle; }

EXPORTED SANE_Status sane_lumorafail_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking)
{
    (void)handle;
    /* Blocking reads are the only mode, so asking for them succeeds and non-blocking is refused. */
    return non_blocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

EXPORTED SANE_Status sane_lumorafail_get_select_fd(SANE_Handle handle, SANE_Int* fd)
{
    (void)handle;
    (void)fd;
    return SANE_STATUS_UNSUPPORTED;
}
