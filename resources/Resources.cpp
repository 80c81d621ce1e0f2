// The resources themselves are added by CMake; this file gives the library its one object file.
namespace kw {
int ResourcesLinked() {
    return 1;
}
} // namespace kw
