// Placeholder entry until the application view lands.
const root = document.getElementById("root");
if (root) root.textContent = "Quillmere";
