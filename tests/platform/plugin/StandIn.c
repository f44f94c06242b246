/* Stands in for an outside library in the plugin tests. */
static int calls;

int AddNumbers(int a, int b)
{
    ++calls;
    return a + b;
}

int CallCount(void)
{
    return calls;
}
