/* A module that the Win32 layer's tests load at run time. */
int Win32TestModuleAnswer(void)
{
    return 42;
}
