def extra():
    return "module content"
