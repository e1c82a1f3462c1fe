// The resource library needs one source of its own; the files themselves come from rcc.
namespace whovote_assets {
int anchor = 0;
}
